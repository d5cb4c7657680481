#include "app/Application.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  auto parsed = App::ParseCommandLine(argc, argv);
  if (parsed.exitCode) return *parsed.exitCode;
  return App::RunGame(parsed.options);
}
