// The demo's entry: the whole sequence, from start-up to the fade-out.
#include "demo/platform.h"
#include "demo/sequence.h"

int main(int, char**)
{
    demo::prepare_process();
    return demo::run_sequence();
}
