#pragma once

#include <QString>

// The file a movie is written to until it is finished: beside its final name
// in the same folder, with the same extension (the tool picks the container
// by it), named so that it cannot be a user's file. Made here, exclusively,
// so the program knows it is its own; removed when it goes out of scope
// unless it was given the final name.
class UnfinishedFile
{
public:
    // The tag in every such name, between the base name and the extension.
    static constexpr const char *Tag = ".qvt-unfinished-";
    // Whether a file name is one this class makes: it ends in the tag, ten
    // letters or digits and the final name's extension. A run killed outright
    // leaves such a file, which is no movie of the user's.
    static bool isUnfinishedName(const QString &fileName);

    explicit UnfinishedFile(const QString &finalPath);
    ~UnfinishedFile();
    UnfinishedFile(const UnfinishedFile &) = delete;
    UnfinishedFile &operator=(const UnfinishedFile &) = delete;

    // Creates the empty file; false with the system's reason when it cannot.
    bool create(QString *why);
    QString path() const { return m_path; }
    // A regular file that is not empty: something was written into it.
    bool hasContent() const;
    // Gives it the final name in one step, replacing what was there; false
    // with the system's reason when the system refuses (it is then removed).
    bool moveToFinalName(QString *why);
    // Removes it, if it was made and not moved.
    void remove();

private:
    QString m_finalPath;
    QString m_path;
    bool m_made = false;
};
