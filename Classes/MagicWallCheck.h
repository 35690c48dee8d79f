// MagicWallCheck — type-checks "MagicWall.json" once it is parsed: every member of the layout and
// reward families the course reads (walls, rings, pickups, hit-condition rewards) must have its
// type, and the file must hold some of them. Whatever is wrong is said in one line for the file.
#pragma once

#include <string>

#include "rapidjson/document.h"

namespace MagicWallCheck {

/// The line describing what is wrong (empty when the file is sound).
std::string faults(const rapidjson::Value& doc);
/// Logs faults(doc) once per distinct finding in this run; true when the file is sound.
bool check(const rapidjson::Value& doc, const std::string& file);

}  // namespace MagicWallCheck
