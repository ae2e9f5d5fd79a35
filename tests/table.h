// The committed reference tables of tests/data/: read once by the tests that
// compare against them.
#ifndef MATHPHYS_TESTS_TABLE_H
#define MATHPHYS_TESTS_TABLE_H

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace mptest {

// The rows of tests/data/FILE, each split at its TABs; blank lines and '#'
// comment lines are skipped.  A missing table ends the test process.
inline std::vector<std::vector<std::string>> read_table(const char *file)
{
    const std::string path = std::string(MATHPHYS_SOURCE_DIR) + "/tests/data/" + file;
    std::ifstream in(path);
    if (!in) {
        (void)std::fprintf(stderr, "cannot read %s\n", path.c_str());
        std::abort();
    }
    std::vector<std::vector<std::string>> rows;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::vector<std::string> row;
        for (std::string f; std::getline(fields, f, '\t');)
            row.push_back(f);
        rows.push_back(row);
    }
    return rows;
}

// A field as a double (decimal or C99 hex float, inf and nan included).
inline double number(const std::string &field) { return std::strtod(field.c_str(), nullptr); }

// A field as an int.
inline int integer(const std::string &field)
{
    return static_cast<int>(std::strtol(field.c_str(), nullptr, 10));
}

} // namespace mptest

#endif
