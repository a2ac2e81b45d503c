// The command loop of the module program.
#ifndef TELV_MODULE_MAIN_LOOP_H
#define TELV_MODULE_MAIN_LOOP_H

namespace telv::module {

// Runs the module program: reads the arguments, serves the command pipe
// until Quit or its end, and returns the exit status.
int module_main(int argc, char **argv);

}  // namespace telv::module

#endif
