// zorbelin: the hangman door.
#include "game/program.hpp"

int main(int argc, char** argv) { return zb::ZorbelinMain(argc, argv); }
