// FileUtils — asset lookup over ordered search paths, whole-file reads, and the writable directory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zen {

class FileUtils {
public:
    static FileUtils& instance();

    /// Appends a folder (or puts it first with front = true). Later lookups try folders in order.
    void addSearchPath(const std::string& path, bool front = false);
    void setSearchPaths(const std::vector<std::string>& paths);
    const std::vector<std::string>& getSearchPaths() const { return paths_; }
    /// Full path of a name: an absolute path that exists is returned as is; otherwise the first
    /// search folder holding it. Empty when nothing has it.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    /// Whole file as text / bytes; empty (and one log line) when missing or unreadable.
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;
    /// Writes bytes to a path (creating folders); false on failure, logged.
    bool writeDataToFile(const std::vector<uint8_t>& data, const std::string& fullPath) const;
    /// Writable directory, ending with '/'. Created when set.
    const std::string& getWritablePath() const { return writable_; }
    void setWritablePath(const std::string& dir);
    /// Creates a folder and its parents; true when it exists afterwards.
    static bool createDirectories(const std::string& dir);

private:
    std::vector<std::string> paths_;
    std::string writable_;
};

}  // namespace zen
