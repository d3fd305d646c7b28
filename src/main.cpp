// The quilmor executable: everything lives in the application library.
#include "program/application.h"

int main(int argc, char** argv)
{
    return quilmor::run_application(argc, argv);
}
