/*
 * Starts the application, handing it a factory for its app delegate.
 */
#include "Application.h"
#include "AppDelegate.h"

int main(int argc, char** argv) {
    return Application::main(argc, argv, [] { return std::make_shared<AppDelegate>(); });
}
