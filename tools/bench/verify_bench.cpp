// Checks one file's minisign signature with the wizard's own unit, for the
// benchmark against minisign itself:
//
//   bench_verify KEY_LINE SIGNATURE_FILE FILE [FILE_NAME]
//       exit code 0 when the signature holds (and names FILE_NAME when
//       given), 1 when not (the reason on stderr), 2 on bad usage
#include "trust/public_key.h"
#include "trust/signature_check.h"

#include <cstdio>
#include <string>

using namespace quilvern;

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr, "usage: bench_verify KEY_LINE SIGNATURE_FILE FILE [FILE_NAME]\n");
        return 2;
    }
    const auto key = ParsePublicKey(argv[1]);
    if (!key) {
        std::fprintf(stderr, "bench_verify: not a minisign public key line\n");
        return 2;
    }
    const SignatureFileRead signature = ReadSignatureFile(argv[2]);
    const VerifyResult result =
        signature.Text ? VerifyFile(*key, *signature.Text, argv[3], argc == 5 ? argv[4] : "") : signature.Failure;
    if (!result) std::fprintf(stderr, "bench_verify: %s\n", result.Describe().c_str());
    return result ? 0 : 1;
}
