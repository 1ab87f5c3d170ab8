// zorbelin: the hangman door.
#include "program/program.hpp"

int main(int argc, char** argv) { return zb::ZorbelinMain(argc, argv); }
