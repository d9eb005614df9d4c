/*
 * Turns a failed CardDAV exchange into an exception whose what() is a finished Japanese message.
 * The constructor passes its kind, host and detail through MessageFor, which picks the sentence by
 * kind and sets the host and detail into it. What detail must hold depends on the kind: a hex
 * digest for Untrusted, a status number for Rejected and ServerFault, a readable limit for
 * TooLarge; the other kinds do not show it.
 */
#include "carddav/carddav_error.h"

namespace kanadex {
namespace {

// AB:CD:... in upper case, as certificate viewers show it, so the user can compare it.
std::string ShownFingerprint(const std::string& hex) {
    // A colon precedes each even index but the first, so "ab12cd" becomes "AB:12:CD" and an empty
    // string stays empty.
    std::string shown;
    for (size_t i = 0; i < hex.size(); ++i) {
        if (i > 0 && i % 2 == 0) shown += ':';
        shown += static_cast<char>(std::toupper(static_cast<unsigned char>(hex[i])));
    }
    return shown;
}

std::string MessageFor(CardDavError::Kind kind, const std::string& host,
                       const std::string& detail) {
    using Kind = CardDavError::Kind;
    const std::string server = "CardDAV サーバー " + host;
    switch (kind) {
        case Kind::BadAddress:
            return "サーバーのアドレス「" + host +
                   "」を読めません。https://example.org/ "
                   "のように入力してください。";
        case Kind::PlainHttp:
            return host +
                   " へは暗号化されない HTTP で接続することになり、パスワードが"
                   "読み取られるおそれがあります。確認するまで接続しません。";
        case Kind::Unreachable:
            return server + " に接続できません。アドレスとネットワークを確かめてください。";
        case Kind::Timeout:
            return server +
                   " から応答がないまま時間切れになりました。しばらくしてから"
                   "もう一度試してください。";
        case Kind::Untrusted:
            return server +
                   " の証明書を確認できません。\nSHA-256 指紋: " + ShownFingerprint(detail) +
                   "\nサーバーの管理者に指紋を確かめたときだけ、この証明書を受け入れてください。";
        case Kind::Redirected:
            return "CardDAV サーバーが別のサーバー " + host +
                   " へ転送しようとしたため、接続をやめました。";
        case Kind::Unauthorized:
            return server + " にログインできません。ユーザー名とパスワードを確かめてください。";
        case Kind::Forbidden:
            return server + " がこの操作を許可していません。";
        case Kind::NotFound:
            return server + " に、求めたアドレス帳または連絡先がありません。";
        case Kind::Rejected:
            return server + " が要求を受け付けませんでした (HTTP " + detail + ")。";
        case Kind::ServerFault:
            return server + " でエラーが起きました (HTTP " + detail +
                   ")。しばらくしてからもう一度試してください。";
        case Kind::Malformed:
            return server + " の応答を読めません。CardDAV サーバーのアドレスか確かめてください。";
        case Kind::TooLarge:
            return server + " の応答が大きすぎます (上限 " + detail + ")。";
        case Kind::Dropped:
            return server + " との接続が途中で切れました。もう一度試してください。";
    }
    // Answers for a kind that has no case above, so the message is not left blank.
    return server + " との通信に失敗しました。";
}

}  // namespace

// The base class is initialised first, so MessageFor reads host and detail before the moves empty
// them.
CardDavError::CardDavError(Kind kind, std::string host, std::string detail)
    : std::runtime_error(MessageFor(kind, host, detail)),
      kind_(kind),
      host_(std::move(host)),
      detail_(std::move(detail)) {}

}  // namespace kanadex
