#include <fstream>
#include <iostream>

#include "app/assembly.h"
#include "typescript_types.h"

// talvoran-typegen [FILE]: writes the page's command types to FILE, or to standard output.
int main(int argc, char** argv) {
    const std::string types = talvoran::typegen::typescript_types(talvoran::build_command_table());
    if (argc < 2) {
        std::cout << types;
        return std::cout.good() ? 0 : 1;
    }
    std::ofstream file(argv[1], std::ios::binary | std::ios::trunc);
    file << types;
    file.close();
    if (file.good()) return 0;
    std::cerr << "talvoran-typegen: cannot write " << argv[1] << '\n';
    return 1;
}
