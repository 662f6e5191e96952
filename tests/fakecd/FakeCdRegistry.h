#pragma once

// The nodes the system-call stand-ins know, by path.

#include <string>

namespace spindl::fakecd {

class Node;

void registerNode(const std::string& path, Node* node);
// Forgets the node and every descriptor still open on it (their calls then
// go to the C library, on the descriptor's stand-in file).
void unregisterNode(Node* node);

} // namespace spindl::fakecd
