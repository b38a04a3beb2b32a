#pragma once

// The 21 accepted video types by name, joined by ";" (271 characters). It
// filters the open-file dialog and drops, and admits the movies of added folders.
inline constexpr const char *VideoFileTypeNames =
    "video/3gpp;video/3gpp2;video/avi;video/flc;video/mp4;video/mpeg;video/msvideo;"
    "video/quicktime;video/sd-video;video/x-dv;video/x-m4v;video/x-mpeg;video/x-ms-asf;"
    "video/x-ms-asx;video/x-ms-wm;video/x-ms-wmv;video/x-ms-wmx;video/x-ms-wvx;"
    "video/x-msvideo;video/Flash;video/dvd";

// Builds the 21 accepted video types and registers them, once, at start-up.
void VideoFileTypes();
