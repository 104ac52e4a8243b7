// Lumark: the laser engraving manager (a hidden command server).
#include "CommandServer.h"

int main(int argc, char** argv) { return lumark::RunLumark(argc, argv); }
