#pragma once
#include <functional>

// The main queue (the Qt main thread) and a background queue.
namespace Dispatch {
void mainAsync(std::function<void()> work);
void backgroundAsync(std::function<void()> work);
bool isMainThread();
} // namespace Dispatch
