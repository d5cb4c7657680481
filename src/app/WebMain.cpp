// The browser build's entry point: the page turns its URL switches into this command line.
#include "app/BrowserGame.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  auto parsed = App::ParseCommandLine(argc, argv);
  if (parsed.exitCode) return *parsed.exitCode;
  return App::StartGameInBrowser(parsed.options);
}
