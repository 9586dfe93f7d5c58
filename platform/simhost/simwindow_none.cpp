#include "simwindow.h"

bool SimWindow::available()
{
    return false;
}

int SimWindow::run(int, char **, HostState &, std::function<bool()>, std::function<bool()>)
{
    return 0;
}
