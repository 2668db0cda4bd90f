#pragma once
// The real minisign (a test dependency): a fresh key pair made with
// "minisign -G", files signed with "minisign -S", and its own verdict with
// "minisign -V", so that tests check the wizard against the tool authors use.
#include "scratch_folder.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

// Runs program with arguments (searched on the PATH), output to /dev/null;
// its exit status, or -1 when it could not be run or was killed. Safe in a
// process with threads (posix_spawn, no fork).
inline int RunQuietly(const std::vector<std::string>& command)
{
    std::vector<std::string> arguments = command;
    std::vector<char*> argv;
    for (auto& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class MinisignKey {
public:
    // A key pair without a password in folder ("key.pub", "key.key").
    explicit MinisignKey(const std::string& folder) : pub_(folder + "/key.pub"), secret_(folder + "/key.key")
    {
        if (RunQuietly({"minisign", "-G", "-W", "-p", pub_, "-s", secret_}) != 0)
            throw std::runtime_error("minisign -G failed: is minisign installed (tools/packages.txt)?");
        std::ifstream in(pub_);
        std::string comment;
        std::getline(in, comment);
        std::getline(in, line_);
    }

    const std::string& PublicKeyFile() const { return pub_; }
    // The key's base64 line, as the settings hold it.
    const std::string& PublicKeyLine() const { return line_; }

    struct Options {
        bool Legacy = false;         // -l: the "Ed" algorithm
        std::string TrustedComment;  // -t; empty: minisign's own
        std::string SignatureFile;   // -x; empty: file + ".minisig"
    };
    // Signs file; throws when minisign fails, so a test never checks a
    // signature that was not made.
    void Sign(const std::string& file, const Options& options) const
    {
        std::vector<std::string> command = {"minisign", "-S", "-s", secret_, "-m", file};
        if (options.Legacy) command.emplace_back("-l");
        if (!options.TrustedComment.empty()) command.insert(command.end(), {"-t", options.TrustedComment});
        if (!options.SignatureFile.empty()) command.insert(command.end(), {"-x", options.SignatureFile});
        if (RunQuietly(command) != 0) throw std::runtime_error("minisign -S failed for " + file);
    }
    void Sign(const std::string& file) const { Sign(file, Options{}); }

    // minisign's own verdict on file and its signature file.
    bool MinisignAccepts(const std::string& file, const std::string& signatureFile) const
    {
        return RunQuietly({"minisign", "-V", "-q", "-p", pub_, "-m", file, "-x", signatureFile}) == 0;
    }

private:
    std::string pub_;
    std::string secret_;
    std::string line_;
};

// The keys a suite signs with, made once for it (minisign -G takes a
// while): the author's, and another party's, in a scratch folder of their
// own that the suite may also write its signed files into.
class SuiteKeys {
public:
    explicit SuiteKeys(const std::string& name) : Folder(name), Author(MadeIn("author")), Other(MadeIn("other")) {}

    ScratchFolder Folder;
    MinisignKey Author;
    MinisignKey Other;

private:
    std::string MadeIn(const std::string& name)
    {
        std::filesystem::create_directories(Folder.File(name));
        return Folder.File(name);
    }
};
