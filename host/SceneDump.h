// SceneDump — the running scene's node tree and the settings store as one JSON document (--dump).
#pragma once

#include <string>

namespace zen {
class Node;
}

namespace host {

/// The class name of a node without namespaces ("Sprite", "HelloWorld").
std::string nodeTypeName(const zen::Node& node);
/// JSON of the running scene (null when none) and every stored key, with the frame number.
std::string dumpJson(long frame);
/// Writes dumpJson() to a file; false (logged) on failure.
bool writeDump(const std::string& path, long frame);

}  // namespace host
