#include <iostream>
#include <string>
#include <vector>

#include "varnel/run.hpp"

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    return varnel::run(args, std::cout, std::cerr);
}
