// Finding the existing file a name means, letter case aside.
#include "files/existing_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace quilmor {

namespace {

// Bytes outside A to Z pass unchanged, so the two cases of an accented UTF-8 letter stay
// different.
char folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equal_but_for_case(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    // Both must end together: "run" against "runs" leaves the loop at i = 3 with 's' still unread,
    // so they differ.
    return i == a.size() && b[i] == '\0';
}

} // namespace

std::string existing_file_name(const std::string& path)
{
    if (path.empty())
        return {};
    struct stat status {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as
    // existing.
    if (::lstat(path.c_str(), &status) == 0)
        return path;
    const std::size_t slash = path.rfind('/');
    // The slash stays with the folder, so "data/Run.txt" splits into "data/" and "Run.txt" and
    // joins again unchanged.
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return {};
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()),
                                                  ::closedir);
    if (!dir)
        return {};
    std::string found;
    // readdir promises no order, so the whole folder is read and the smallest match kept; copying
    // the name matters, as the next readdir may overwrite the entry.
    while (const dirent* entry = ::readdir(dir.get()))
        if (equal_but_for_case(name, entry->d_name) && (found.empty() || entry->d_name < found))
            found = entry->d_name;
    return found.empty() ? std::string() : folder + found;
}

} // namespace quilmor
