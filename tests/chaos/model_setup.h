// The simulated service of the model run (its faults and data), and what an episode left, for its reader.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "model_check.h"
#include "model_world.h"
#include "types.h"

namespace jiema::chaos {

// Slow rents, and the fault kinds of the chaos run on rents, polls, releases and blacklists.
std::vector<sim::FaultRule> ModelFaults(const ModelConfig& config);
// The demo data with an account rich enough for every number of an episode, written into `folder`.
std::string RichDataFile(const std::filesystem::path& folder);
// A sanitizer's report in a jiema-cli process's error output (the sanitizer builds), or empty.
std::string SanitizerReport(const std::string& err);
// The episode's ledger, request log, journal and listing (JIEMA_MODEL_DUMP set).
void DumpEvidence(const EpisodeEvidence& evidence, std::ostream& out);

}  // namespace jiema::chaos
