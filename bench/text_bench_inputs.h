#pragma once

#include <string>

namespace jiema::bench {

// A 2 KB reply whose texts are all \u escapes (an account or number reply).
std::string EscapedReply2K();

// A 1 MB project catalogue reply: a JSON list of objects with escaped names, "\/" in links.
std::string CatalogueReply1M();

// 1 MB of code page 936 text, Chinese and ASCII mixed, for the conversions.
std::string MixedCp936Text1M();

}  // namespace jiema::bench
