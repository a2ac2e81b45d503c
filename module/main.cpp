// qxpkmoduletelvr: the job module program that the vector driver starts
// for every opened printer.
#include "module/main-loop.h"

int main(int argc, char **argv) {
  return telv::module::module_main(argc, argv);
}
