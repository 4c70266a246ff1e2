// The notice's characters, fixed at compile time.
#include "store/notice.h"

namespace korvanex {
namespace {

constexpr char NoticeCharacters[] =
    "Korvanex Version 1.0 steht unter der MIT-Lizenz: Kopieren, Ver\x84ndern, Weitergeben und "
    "Verkauf erlaubt. *** ";
static_assert(sizeof(NoticeCharacters) - 1 == NoticeLength);

}  // namespace

// Constant-initialised, so the stored block's checksum can use it while other globals start up.
constinit const std::string_view NoticeText(NoticeCharacters, NoticeLength);

}  // namespace korvanex
