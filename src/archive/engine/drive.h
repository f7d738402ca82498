#pragma once
// What the engine asks of the drive an archive lies on: whether the medium is removable and,
// for spanned PKZIP backup disks, its volume label. Injectable so that tests can play a
// removable disk.
#include <functional>
#include <string>

namespace quintex::archive {

struct DriveInfo {
  bool ok = false; // false: the drive could not be examined
  bool removable = false;
  std::string label; // volume label, empty when there is none
};

using DriveQuery = std::function<DriveInfo(const std::string& path)>;

// The system's answer: the block device behind the file's file system, its "removable" flag
// in sysfs and its label from /dev/disk/by-label. A file system without a block device (tmpfs,
// overlay, network) counts as a fixed drive.
DriveInfo queryDrive(const std::string& path);

} // namespace quintex::archive
