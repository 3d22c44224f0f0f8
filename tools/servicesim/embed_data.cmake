# Writes the data file IN as a C++ source OUT defining BuiltInDemoData().
file(READ ${IN} text)
file(WRITE ${OUT} "// Generated from data/demo.txt by embed_data.cmake.\n#include \"data_file.h\"\n\n"
  "namespace jiema::sim {\nstd::string_view BuiltInDemoData() {\n  static const char kText[] = R\"JIEMADATA(${text})JIEMADATA\";\n"
  "  return {kText, sizeof kText - 1};\n}\n}  // namespace jiema::sim\n")
