#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace jiema {

// The folder of the program's files that the user owns: the saved credentials and the settings.
// Windows: the folder of the executable. Other systems: $XDG_CONFIG_HOME/jiema, or ~/.config/jiema
// when XDG_CONFIG_HOME is unset or not absolute (an installed program cannot write beside itself);
// without an absolute HOME the home folder comes from the password database. Empty when no absolute
// folder can be found (never a path relative to the current folder). The folder is not created here.
std::filesystem::path ProgramConfigFolder();

// Makes `folder` ready to hold the saved credentials. POSIX: creates it (mode 0700) or tightens an
// existing one of ours to 0700; a folder of another user is refused. Returns the empty text when
// done, else why not (English, for a message). Windows: nothing to do.
std::string PrepareConfigFolder(const std::filesystem::path& folder);

// Makes `file` ready to hold the user's private data (the rental journal). POSIX: prepares its
// folder as PrepareConfigFolder does and creates the file empty with mode 0600 when it is missing
// (files made beside it later, such as a database's log, take its mode); an existing file of ours
// (and the database's logs beside it) that others may read is made 0600. False when the folder is
// refused. Windows: nothing to do.
bool PreparePrivateDataFile(const std::filesystem::path& file);

// Why `file` may not decide whom the program trusts (the additional certificates of CaFile), or the
// empty text when it may (English, for a message). POSIX: the file (a link is followed) and its folder
// must belong to this user or to root and be writable by their owner only, or anyone could make the
// program trust a certificate authority of theirs; a relative path is refused. A file that cannot be
// reached is left to the reader to report. Windows: nothing to check (it takes no such file).
std::string TrustedFileProblem(const std::filesystem::path& file);

// The credentials file "平台配置.ini" in `folder` (on Windows a wide name, whatever the system's code
// page for other programs).
std::filesystem::path CredentialsFile(const std::filesystem::path& folder);

// Reads one value of an INI file; every text is code-page-936 bytes. A missing file, section or key
// gives the empty text. POSIX: the file must be a regular file of this user (a symbolic link or a
// file of another user reads as missing); one that others may read is made private first.
std::string ReadIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key);

// Writes one value of an INI file, creating the file (and on POSIX its folder, mode 0700) when it
// is missing and keeping every other line. Returns false when the file cannot be written.
bool WriteIniValue(const std::filesystem::path& file, std::string_view section, std::string_view key,
                   std::string_view value);

}  // namespace jiema
