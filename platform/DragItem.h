#pragma once

#include "platform/FolderItem.h"

// One item of a drop.
struct DragItem
{
    bool FolderItemAvailable = false;
    FolderItem item;
};
