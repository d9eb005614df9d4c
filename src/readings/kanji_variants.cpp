#include "readings/kanji_variants.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace kanadex {
namespace {

// Pairs of a variant and its common form. The old forms are those that the family register
// allows in names beside their common forms (戸籍法施行規則 別表第二 二, the traditional forms
// of the 常用漢字); then the variants that family registers hold although no list of name
// kanji names them, as written in address books (髙 はしごだか, 﨑 たつさき, 邉 and the like).
// The old forms whose code Unicode marks as a compatibility ideograph (社, 神, 福 ...) are
// left out: Unicode's normalization folds them already.
constexpr std::u16string_view kPairs =
    u"亞亜惡悪爲為榮栄衞衛圓円緣縁應応櫻桜奧奥橫横溫温價価壞壊懷懐樂楽渴渇卷巻陷陥寬寛"
    u"氣気僞偽戲戯虛虚峽峡狹狭曉暁勳勲薰薫惠恵揭掲鷄鶏藝芸擊撃縣県儉倹劍剣險険圈圏檢検顯顕"
    u"驗験嚴厳廣広恆恒黃黄國国黑黒碎砕雜雑兒児濕湿實実壽寿收収從従澁渋獸獣縱縦緖緒敍叙將将"
    u"涉渉燒焼奬奨條条狀状乘乗淨浄剩剰疊畳孃嬢讓譲釀醸眞真寢寝愼慎盡尽粹粋醉酔穗穂瀨瀬齊斉"
    u"靜静攝摂專専戰戦纖繊禪禅壯壮爭争莊荘搜捜巢巣曾曽裝装瘦痩騷騒增増藏蔵臟臓卽即帶帯滯滞"
    u"瀧滝單単團団彈弾晝昼鑄鋳廳庁徵徴聽聴鎭鎮轉転傳伝燈灯盜盗稻稲德徳拜拝盃杯賣売髮髪拔抜"
    u"晚晩祕秘冨富拂払佛仏步歩峯峰飜翻每毎萬万默黙埜野彌弥藥薬與与搖揺樣様謠謡來来賴頼覽覧"
    u"龍竜凉涼綠緑淚涙壘塁禮礼曆暦歷歴鍊錬郞郎錄録"
    u"髙高﨑崎嵜崎邊辺邉辺齋斎濵浜濱浜澤沢嶋島嶌島槗橋桒桑舘館會会學学關関淺浅鄕郷繩縄驛駅";

constexpr std::size_t kCount = kPairs.size() / 2;

const std::array<std::pair<char16_t, char16_t>, kCount>& SortedPairs() {
    static const auto pairs = [] {
        std::array<std::pair<char16_t, char16_t>, kCount> sorted{};
        for (std::size_t i = 0; i < kCount; ++i) {
            sorted[i] = {kPairs[2 * i], kPairs[2 * i + 1]};
        }
        std::sort(sorted.begin(), sorted.end());
        return sorted;
    }();
    return pairs;
}

}  // namespace

char16_t CommonKanji(char16_t c) {
    const auto& pairs = SortedPairs();
    const auto found = std::lower_bound(pairs.begin(), pairs.end(), std::make_pair(c, char16_t{0}));
    return found != pairs.end() && found->first == c ? found->second : c;
}

void FoldKanjiVariants(std::u16string& text) {
    for (char16_t& c : text) {
        c = CommonKanji(c);
    }
}

}  // namespace kanadex
