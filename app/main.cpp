// spindl: the audio CD player.
#include "app/Player.h"

int main(int argc, char** argv)
{
    return spindl::app::runPlayer(argc, argv);
}
