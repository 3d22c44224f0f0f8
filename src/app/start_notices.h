#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/credential_store.h"
#include "app/settings.h"

namespace jiema {

class AppContext;

// Faults of the start that the program runs on with, but that the user is told about once: the
// command-line client on standard error, the windows in part 2 of both status bars after login
// (until a run writes there). The reasons are built here only, so both say the same.

// Prepares the configuration folder for the saved account (see PrepareConfigFolder). The empty text
// when it is usable, else why not (English, naming the folder): the saved account is then neither
// read nor written.
std::string ConfigFolderProblem(const CredentialStore& credentials);

// The empty text when `CaFile` is unset or is the file the request routines took (`caFileTaken`,
// see platform::AdditionalTrustedCaFile), else why not (English, naming the file): it cannot be
// read, or it holds no certificate they could take (or the system takes none). Such a file adds no
// certificate: only the system's own are trusted then.
std::string CaFileProblem(const Settings& settings, std::string_view caFileTaken);

// The windows' notices for `context`, code page 936, in the order shown: a service address that is
// not https, the configuration folder refused, the certificate file unreadable. Checks the folder
// as ConfigFolderProblem does.
std::vector<std::string> StartNotices(const AppContext& context);

// The text of status-bar part 2 for `notices`: "当前状态：" followed by the notices with "；" between
// them (code page 936); empty when there is none.
std::string StartNoticeStatusText(const std::vector<std::string>& notices);

}  // namespace jiema
