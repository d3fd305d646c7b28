// The import of delimited text (command 1009 "&Importa...", the batch statement import) and the
// opening of files named from outside the window (the command line, a drop on the window).
#pragma once

#include <string>
#include <vector>

namespace quilmor {

// 1009: the open dialog, then import_file on the file chosen.
void import_command();

// Imports the delimited-text file at `path` into the current folder: a file that cannot be
// imported gets its message and nothing is written; otherwise the import dialog (decimal mark,
// missing values), the replace question before each series file that exists (no keeps the old
// file, and that column is not written), the files written, the new ones added to the selection
// list in column order, the first made current when `make_current`, and the closing message.
// Memory that runs short for the file ends the import with "Memoria insufficiente", no file
// written. Answers the selection-list row of the first series written, -1 when none was.
int import_file(const std::string& path, bool make_current = true);

// Opens files as the command line and a drop name them (bytes; relative to the current folder
// or absolute): the first one's folder becomes the current folder (the selection list is
// emptied when it changes, since its names are relative to the old one); a delimited-text file
// (.csv, .tsv) is imported, a series file (.dat in any letter case) of the current folder joins
// the selection list; the first series so opened becomes current. Other files are passed over.
void open_files(const std::vector<std::string>& paths);

} // namespace quilmor
