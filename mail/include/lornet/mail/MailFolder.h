#pragma once

#include <QString>
#include <QStringList>

namespace lornet {

// The message files of a mail folder, in the order they were delivered: a
// Maildir (the files in its cur/ and new/) or a folder of message files (.eml
// files, an MH folder). A file counts when its content is an e-mail message;
// names starting with "." are passed over. The order is that of the messages'
// Date fields, then of the file names (a Maildir name starts with the time of
// delivery). Empty when the folder cannot be read or holds no message.
QStringList mailFolderFiles(const QString &folder);

// The paths with every folder among them that holds messages replaced by its
// message files; another folder stays, and fails to open as any folder does.
QStringList withMailFoldersExpanded(const QStringList &paths);

} // namespace lornet
