#include "files/tree_removal.h"

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace quilvern {

namespace {

// The wizard writes only files into its folders; a deeper tree is not ours.
constexpr int MaxDepth = 8;

bool IsDotOrDotDot(const char* name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// A folder to enter: on `device` and not the root of a mount. A bind mount
// of a folder of the same file system has the same device, so the mount
// root attribute is what tells it apart.
bool MayEnter(int folder, dev_t device)
{
    FolderPlace place;
    return PlaceOfFolder(folder, place) && place.Device == device && !place.MountRoot;
}

void RemoveContents(int folder, dev_t device, int depth)
{
    alignas(8) char buffer[4096];
    // Removing entries while reading a folder may skip some: read again from
    // the start until a pass finds nothing more to remove (bounded, in case
    // an entry cannot be removed). No test here sees an entry skipped, so a
    // single pass passes them all; where one is, it would leave files of
    // the run behind.
    for (int pass = 0; pass < 16; ++pass) {
        bool removed = false;
        if (lseek(folder, 0, SEEK_SET) != 0) return;
        for (;;) {
            const ssize_t got = getdents64(folder, buffer, sizeof buffer);
            if (got <= 0) break;
            for (ssize_t at = 0; at < got;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer + at);
                at += entry->d_reclen;
                if (IsDotOrDotDot(entry->d_name)) continue;
                if (unlinkat(folder, entry->d_name, 0) == 0) {
                    removed = true;
                    continue;
                }
                if (errno != EISDIR || depth >= MaxDepth) continue;
                // O_NOFOLLOW: the folder may have been swapped for a link
                // since unlinkat saw it, and following it would empty the
                // folder it names (the user's home, say). No test can time
                // that swap, so only review guards this flag.
                const int inner =
                    openat(folder, entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
                if (inner < 0) continue;
                if (MayEnter(inner, device)) RemoveContents(inner, device, depth + 1);
                close(inner);
                if (unlinkat(folder, entry->d_name, AT_REMOVEDIR) == 0) removed = true;
            }
        }
        if (!removed) return;
    }
}

}  // namespace

bool PlaceOfFolder(int folder, FolderPlace& place)
{
    // Kernels before 5.8 do not tell a mount root; the device alone still
    // keeps out mounts of other file systems there.
    struct statx info {};
    if (statx(folder, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE, &info) != 0) return false;
    if (!S_ISDIR(info.stx_mode)) return false;
    place.Device = makedev(info.stx_dev_major, info.stx_dev_minor);
    place.MountRoot =
        (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
    return true;
}

void RemoveFolderContents(int folder, dev_t device)
{
    RemoveContents(folder, device, 0);
}

}  // namespace quilvern
