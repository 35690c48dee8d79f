// DataFolderLock — one process owns a data folder at a time. The folder itself is locked (flock on
// the folder, held while the object lives), so nothing is created in it and a read-only folder
// locks too; the lock goes with the process however it ends.
#pragma once

#include <string>

namespace zen {

class DataFolderLock {
public:
    enum class Result { Acquired, HeldByAnother, Unavailable };
    DataFolderLock() = default;
    ~DataFolderLock() { release(); }
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

    /// Locks `folder` without waiting. Unavailable: the folder cannot be opened (it does not exist
    /// or cannot be read); nobody else can hold it through this lock either.
    Result acquire(const std::string& folder);
    void release();
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

}  // namespace zen
