// The demo's entry: the whole sequence, from start-up to the fade-out.
#include "demo/sequence.h"

int main(int, char**)
{
    return demo::run_sequence();
}
