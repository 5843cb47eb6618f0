#include "names/charset_guess.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "names/name_codec.h"

namespace morvik {
namespace {

// A reading's cost is -log2 of how likely its characters are in names of its code page, in
// quarter bits: the lower, the likelier. The figures are rough shares of what such names
// hold: a katakana is one of some 170 characters that make up half of Japanese names, one of
// the 1,174 hanzi that make up most of Chinese text takes some 10 bits, and so on.
constexpr int kBit = 4;
constexpr int kAscii = 6 * kBit;     // an ASCII character, which every reading shares
constexpr int kInvalid = 20 * kBit;  // a byte that starts no character of the code page
constexpr int kUserDefined = 20 * kBit;

constexpr bool isAsciiLetter(unsigned char b) { return (b | 0x20) >= 'a' && (b | 0x20) <= 'z'; }
constexpr bool isAsciiSmall(unsigned char b) { return b >= 'a' && b <= 'z'; }
constexpr bool isAsciiCapital(unsigned char b) { return b >= 'A' && b <= 'Z'; }

// ---- Single-byte code pages: windows-1250 to windows-1258 and cp874.

constexpr int kLatinLetter = 7 * kBit;  // an accented letter of a Latin script
constexpr int kLatinCapital = 9 * kBit;
constexpr int kRareLetter = 11 * kBit;  // µ, ƒ, ª; ΰ in Greek, ъ in Russian, Latin in Arabic
constexpr int kUnrankedLetter = 10 * kBit;  // a letter of the script, though not of its language
constexpr int kMark = 5 * kBit;             // a combining mark on a letter
constexpr int kLoneMark = 15 * kBit;        // and one on none
constexpr int kPunctuation = 9 * kBit;  // what names hold of typography: ’ – … © ® ° « ¿
constexpr int kSymbol = 12 * kBit;
// What a letter costs more where it stands: a Latin accented letter right after another
// (names hold them one at a time among ASCII letters: "Média", "Größe"); the letters of
// another script right beside an ASCII letter, on each side, and one of them alone (names
// hold them in words of their own: "Музыка_01"); a capital right after a small letter, but
// for an ASCII capital after an ASCII letter, which every reading shares.
constexpr int kLatinRun = 4 * kBit;
constexpr int kScriptBesideAscii = 5 * kBit;
constexpr int kLoneScriptLetter = 6 * kBit;
constexpr int kCaseTurn = 4 * kBit;

// The letters of a script other than Latin, ranked by how common they are in its language,
// cost from 3 bits up by a fifth of a bit a rank; a capital 2 bits more than its letter.
constexpr int rankedCost(std::size_t rank) { return 3 * kBit + static_cast<int>(rank) * kBit / 5; }

struct SingleBytePage {
  /// A letter for each byte from 0x80 to 0xFF: 'a' a small letter, 'A' a capital, 'o' a letter
  /// of a script without case, 'r' a rare letter, 'm' a combining mark, 'p' punctuation, 's'
  /// another symbol or a digit, 'u' undefined.
  std::string_view classes;
  /// For a script other than Latin: its small or caseless letters, the most common first, and
  /// the capital of each in the same place (where it has one). Empty for a Latin script.
  std::string_view letters = {}, capitals = {};
};

// The classes are the Unicode Character Database's for the character that Windows reads
// (Lu, Ll and Lo letters, Mn marks), but for the rare letters and the punctuation.
//   0x80            0x90            0xA0            0xB0
//   0xC0            0xD0            0xE0            0xF0
constexpr SingleBytePage kPage1250{
    "sususpssusAsAAAAupppppppupasaaaasssAsAssspApsspApssasrsssaapAsaa"
    "AAAAAAAAAAAAAAAAAAAAAAAsAAAAAAAaaaaaaaaaaaaaaaaaaaaaaaasaaaaaaas"};
constexpr SingleBytePage kPage1252{
    "susrspssssAsAuAuupppppppspasauaAspsssssssprpsspspssssrssssrpsssp"
    "AAAAAAAAAAAAAAAAAAAAAAAsAAAAAAAaaaaaaaaaaaaaaaaaaaaaaaasaaaaaaaa"};
constexpr SingleBytePage kPage1254{
    "susrspssssAsAuuuupppppppspasauuAspsssssssprpsspspssssrssssrpsssp"
    "AAAAAAAAAAAAAAAAAAAAAAAsAAAAAAAaaaaaaaaaaaaaaaaaaaaaaaasaaaaaaaa"};
constexpr SingleBytePage kPage1257{
    "sususpssusususssupppppppupusussususssussApApsspApssssrssasapsssa"
    "AAAAAAAAAAAAAAAAAAAAAAAsAAAAAAAaaaaaaaaaaaaaaaaaaaaaaaasaaaaaaas"};
constexpr SingleBytePage kPage1258{
    "susrspssssusAuuuupppppppspusauuAspsssssssprpsspspssssrssssrpsssp"
    "AAAAAAAAAAAAmAAAAAmAAAAsAAAAAAmaaaaaaaaaaaaamaaaaamaaaasaaaaaasa"};
constexpr SingleBytePage kPage1251{
    "AAsaspssssAsAAAAapppppppupasaaaasAaAsAssApApsspApsAaarssasapaAaa"
    "AAAAAAAAAAAAAAAAAAAAAAAAAArAAAAAaaaaaaaaaaaaaaaaaaaaaaaaaaraaaaa",
    // оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфё, then the letters of other languages: іїєґўјљњђћџѓќѕ
    "\xEE\xE5\xE0\xE8\xED\xF2\xF1\xF0\xE2\xEB\xEA\xEC\xE4\xEF\xF3\xFF\xFB\xFC\xE3\xE7\xE1\xF7"
    "\xE9\xF5\xE6\xF8\xFE\xF6\xF9\xFD\xF4\xB8\xB3\xBF\xBA\xB4\xA2\xBC\x9A\x9C\x90\x9E\x9F\x83"
    "\x9D\xBE",
    // ОЕАИНТСРВЛКМДПУЯЫЬГЗБЧЙХЖШЮЦЩЭФЁІЇЄҐЎЈЉЊЂЋЏЃЌЅ
    "\xCE\xC5\xC0\xC8\xCD\xD2\xD1\xD0\xC2\xCB\xCA\xCC\xC4\xCF\xD3\xDF\xDB\xDC\xC3\xC7\xC1\xD7"
    "\xC9\xD5\xC6\xD8\xDE\xD6\xD9\xDD\xD4\xA8\xB2\xAF\xAA\xA5\xA1\xA3\x8A\x8C\x80\x8E\x8F\x81"
    "\x8D\xBD"};
constexpr SingleBytePage kPage1253{
    "susrspssususuuuuupppppppupusuuuussAsssssspupsspspssssrssAAApAsAA"
    "rAAAAAAAAAAAAAAAAAuAAAAAAArraaaaraaaaaaaaaaaaaaaaaaaaaaaaarraaau",
    // αοετινσηρπκςυμλάίόέγδωήθχύφβώξζψ
    "\xE1\xEF\xE5\xF4\xE9\xED\xF3\xE7\xF1\xF0\xEA\xF2\xF5\xEC\xEB\xDC\xDF\xFC\xDD\xE3\xE4\xF9"
    "\xDE\xE8\xF7\xFD\xF6\xE2\xFE\xEE\xE6\xF8",
    // ΑΟΕΤΙΝΣΗΡΠΚΣΥΜΛΆΊΌΈΓΔΩΉΘΧΎΦΒΏΞΖΨ
    "\xC1\xCF\xC5\xD4\xC9\xCD\xD3\xC7\xD1\xD0\xCA\xD3\xD5\xCC\xCB\xA2\xBA\xBC\xB8\xC3\xC4\xD9"
    "\xB9\xC8\xD7\xBE\xD6\xC2\xBF\xCE\xC6\xD8"};
constexpr SingleBytePage kPage1255{
    "susrspssssusuuuuupppppppspusuuuuspssssssspspsspspssssrssssspsssp"
    "mmmmmmmmmmummmsmsmmsrrrssuuuuuuuooooooooooooooooooooooooooouussu",
    // יוהלאמרתבשנםעדחקכפןגסצזטךףץ
    "\xE9\xE5\xE4\xEC\xE0\xEE\xF8\xFA\xE1\xF9\xF0\xED\xF2\xE3\xE7\xF7\xEB\xF4\xEF\xE2\xF1\xF6"
    "\xE6\xE8\xEA\xF3\xF5"};
constexpr SingleBytePage kPage1256{
    "sosrspssssosroooopppppppoposrssossssssssspopsspspssssrssssspssss"
    "ooooooooooooooooooooooosoooosooororoooorrrrroorrmmmmrmmsmrmrrsso",
    // اليمنوهربتعدسفكقحجةشطصزخثضغذظءأإىئؤآ, then the letters of Persian and Urdu: پچگکژ
    "\xC7\xE1\xED\xE3\xE4\xE6\xE5\xD1\xC8\xCA\xDA\xCF\xD3\xDD\xDF\xDE\xCD\xCC\xC9\xD4\xD8\xD5"
    "\xD2\xCE\xCB\xD6\xDB\xD0\xD9\xC1\xC3\xC5\xEC\xC6\xC4\xC2\x81\x8D\x90\x98\x8E"};
constexpr SingleBytePage kPage874{
    "suuuupuuuuuuuuuuupppppppuuuuuuuusooooooooooooooooooooooooooooooo"
    "ooooooooooooooooomoommmmmmmuuuusooooooommmmmmmmsssssssssssssuuuu",
    // านรอกเมงยลวดทสตะขบปคจพชหแไโใถภธผศษซญฉฟฝฐฒฑฆฎฏฌฬฮฤฦำๆฯ
    "\xD2\xB9\xC3\xCD\xA1\xE0\xC1\xA7\xC2\xC5\xC7\xB4\xB7\xCA\xB5\xD0\xA2\xBA\xBB\xA4\xA8\xBE"
    "\xAA\xCB\xE1\xE4\xE2\xE3\xB6\xC0\xB8\xBC\xC8\xC9\xAB\xAD\xA9\xBF\xBD\xB0\xB2\xB1\xA6\xAE"
    "\xAF\xAC\xCC\xCE\xC4\xC6\xD3\xE6\xCF"};

// What a byte from 0x80 up is in a single-byte code page, and what it costs before the bytes
// around it are looked at.
enum class Kind : uint8_t { Other, Small, Capital, Rare, Mark };
struct ByteReading {
  uint8_t cost = 0;
  Kind kind = Kind::Other;
};

struct SingleByteCandidate {
  std::array<ByteReading, 128> readings;
  bool latin;  // accented letters stand one at a time among ASCII letters
};

constexpr SingleByteCandidate candidateOf(const SingleBytePage& page) {
  if (page.classes.size() != 128) throw "a class for each byte from 0x80 up";
  SingleByteCandidate candidate{{}, page.letters.empty()};
  for (std::size_t i = 0; i < candidate.readings.size(); ++i) {
    const char byte = static_cast<char>(0x80 + i);
    const std::size_t small = page.letters.find(byte), capital = page.capitals.find(byte);
    ByteReading& r = candidate.readings[i];
    switch (page.classes[i]) {
      case 'a':
      case 'o':
        r.kind = Kind::Small;
        r.cost = candidate.latin                   ? kLatinLetter
                 : small == std::string_view::npos ? kUnrankedLetter
                                                   : rankedCost(small);
        break;
      case 'A':
        r.kind = Kind::Capital;
        r.cost = candidate.latin                     ? kLatinCapital
                 : capital == std::string_view::npos ? kUnrankedLetter + 2 * kBit
                                                     : rankedCost(capital) + 2 * kBit;
        break;
      case 'r': r = {kRareLetter, Kind::Rare}; break;
      case 'm': r = {kMark, Kind::Mark}; break;
      case 'p': r = {kPunctuation, Kind::Other}; break;
      case 's': r = {kSymbol, Kind::Other}; break;
      default: r = {kInvalid, Kind::Other}; break;
    }
  }
  return candidate;
}

int64_t readSingleByte(const SingleByteCandidate& page, std::string_view name) {
  int64_t cost = 0;
  unsigned char before = 0;    // the last byte, 0 at the start
  bool inRun = false;          // the last byte was a letter or a mark from 0x80 up
  bool afterSmall = false;     // and the last letter of the run a small one
  bool runAfterAscii = false;  // the run began right after an ASCII letter
  int runLetters = 0;
  auto endRun = [&](bool beforeAsciiLetter) {
    if (page.latin) return;
    if (runAfterAscii) cost += kScriptBesideAscii;
    if (beforeAsciiLetter) cost += kScriptBesideAscii;
    if (runLetters == 1) cost += kLoneScriptLetter;
  };
  for (const char c : name) {
    const auto b = static_cast<unsigned char>(c);
    const ByteReading r = b < 0x80 ? ByteReading{kAscii, Kind::Other} : page.readings[b - 0x80];
    const bool letter = r.kind == Kind::Small || r.kind == Kind::Capital || r.kind == Kind::Rare;
    const bool runByte = letter || r.kind == Kind::Mark;
    if (inRun && !runByte) endRun(isAsciiLetter(b));
    if (!inRun && runByte) {
      runAfterAscii = isAsciiLetter(before);
      runLetters = 0;
      afterSmall = false;
    }
    cost += r.cost;
    // A mark sits on the letter before it: one of its own script, or in a Latin script an
    // ASCII letter too (Vietnamese writes tones so).
    if (r.kind == Kind::Mark && !inRun && !isAsciiLetter(before)) cost += kLoneMark - kMark;
    if (letter) {
      if (page.latin && inRun) cost += kLatinRun;
      if (r.kind == Kind::Capital && (afterSmall || isAsciiSmall(before))) cost += kCaseTurn;
      afterSmall = r.kind == Kind::Small;
      ++runLetters;
    } else if (isAsciiCapital(b) && inRun && afterSmall) {
      cost += kCaseTurn;
    }
    inRun = runByte;
    before = b;
  }
  if (inRun) endRun(false);
  return cost;
}

// ---- Double-byte code pages: cp932, cp936, cp949 and cp950. A byte from 0x80 up is a
// character alone or the lead byte of a pair.

constexpr int kNone = -1;  // no character alone (a lead byte), or no pair

struct Cp932 {
  static int single(unsigned b) {
    if (b >= 0xA1 && b <= 0xDF) return 11 * kBit;  // halfwidth katakana
    if (b == 0x80 || b == 0xA0 || b >= 0xFD) return kInvalid;
    return kNone;
  }
  static int pair(unsigned lead, unsigned trail) {
    if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return kNone;
    switch (lead) {
      case 0x81:  // punctuation and symbols, but for the long vowel mark ー and the iteration marks
        return trail >= 0x52 && trail <= 0x5B ? 8 * kBit : 12 * kBit;
      case 0x82:
        if (trail >= 0x9F && trail <= 0xF1) return 8 * kBit;  // hiragana
        if ((trail >= 0x4F && trail <= 0x58) || (trail >= 0x60 && trail <= 0x79) ||
            (trail >= 0x81 && trail <= 0x9A)) {
          return 11 * kBit;  // fullwidth digits and Latin letters
        }
        return kNone;
      case 0x83:
        if (trail <= 0x96) return 8 * kBit;                         // katakana
        return trail >= 0x9F && trail <= 0xD6 ? 15 * kBit : kNone;  // Greek
      case 0x84: return trail <= 0xBE ? 15 * kBit : kNone;          // Cyrillic, box drawing
      case 0x87: return 16 * kBit;                          // NEC's circled numbers and units
      case 0x88: return trail >= 0x9F ? 12 * kBit : kNone;  // where the common kanji begin
      case 0x98:
        if (trail <= 0x72) return 12 * kBit;  // where they end
        return trail >= 0x9F ? 15 * kBit : kNone;
      case 0xEA: return trail <= 0xA4 ? 15 * kBit : kNone;
      default:
        if (lead >= 0x89 && lead <= 0x97) return 12 * kBit;  // the common kanji
        if ((lead >= 0x99 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xE9)) return 15 * kBit;
        if (lead == 0xED || lead == 0xEE || (lead >= 0xFA && lead <= 0xFC)) return 16 * kBit;
        if (lead >= 0xF0 && lead <= 0xF9) return kUserDefined;
        return kNone;
    }
  }
};

// The hanzi most common in Chinese text and in the names of a game's files, as GB 2312 and
// cp936 write them (`iconv -f UTF-8 -t GBK` of the text below), in order:
//   啊阿埃爱安按暗岸案奥吧八巴把爸白百摆败班般板版半办帮包保宝抱报暴爆悲北背贝备被本
//   比笔毕必避边编便变遍标表别兵冰病并波博伯补不布步部材才财采菜参残藏草策测层查察差
//   产场常长厂超朝车臣沉陈称城成程诚承吃持尺充冲初出除楚础处川穿传船窗床创春纯词此刺
//   次从促村存措错达答打大带代待担单但弹当党档刀倒岛导到道德得的灯登等低敌抵底地第帝
//   弟点典电店掉调丁顶定东动洞斗都督毒独读度端短段断队对顿多俄额恶恩而儿耳尔二发法翻
//   凡反范犯饭方房防访放非飞费分份封风佛否夫服福府副复付父负富附妇该改概盖干赶感敢刚
//   港高搞告哥歌革格个各给根跟更工攻功供公宫共构购够姑鼓古骨谷股故顾固怪关官观管馆光
//   广规归鬼贵国果过哈孩海害含汉航毫好号喝核和何合河黑很红候后呼乎忽胡湖虎护互户花华
//   画划化话怀坏欢环还缓换黄皇挥回毁会婚混活伙火获或货击基机积迹激吉极集及急即级几己
//   技济计记既际继纪家加甲假价架监坚间检简减见件健舰剑渐建将江讲降交脚角教较叫接街阶
//   节杰结解姐界借介金今紧仅进禁近尽睛京惊精经警景静境竟竞究久九酒救旧就居局举据巨具
//   句剧卷觉决绝均军君卡开看康抗考靠科可克刻客肯空恐控口苦库块快宽款狂况困括扩拉来兰
//   劳老勒乐雷类冷离理李里礼丽历利例立力联连脸练良两量亮疗了料列烈林临灵领另令留刘流
//   六龙楼鲁露路录陆旅虑律率绿乱略轮伦论罗落洛络妈麻马吗买卖满慢忙毛贸么梅没每美门们
//   蒙盟猛梦迷米秘密免面灭民明名命模摩末莫默谋某姆母木目拿哪那纳乃南男难脑呢内能尼你
//   年念娘您宁牛钮农弄努怒女诺欧怕拍排派盘判旁炮跑培配朋批皮篇片票品平评破迫普期妻七
//   其奇齐起企器气弃千钱前潜枪强切且侵亲青轻清情请秋球求区曲取趣去权全缺却确群然染让
//   热人忍任认仍日荣容肉如入软若弱萨塞赛三散色森杀沙山闪善伤商上尚少射社设申伸身深神
//   审甚声生升省盛胜圣师失施诗十石时什食实识史使始式示士世事势是适释市室视试收手首守
//   授售受输书熟属术述树束数双谁水睡税顺说斯思私司丝死四似松送宋苏素速诉算虽随岁孙损
//   索所他它她塔台太态谈坦探堂唐逃讨套特提题体替天田条跳铁听停庭通同统痛投头透突图徒
//   途土团推退托脱外湾玩完晚万王亡网往望忘威微危围唯为维委伟未味位谓卫温文闻稳问我握
//   屋无吴武五午舞物务误析西吸息希席习喜系戏细下夏先鲜显险现县限线相香乡想响项像向象
//   销消小校笑效些协写谢新心信星兴刑型形行醒幸性姓兄雄休修秀需虚须许序续宣选学雪血寻
//   训迅压呀牙雅亚烟严研延言眼演验央杨扬洋阳养样摇药要爷野也页业叶夜一医依伊衣遗移疑
//   已以艺易亿亦意义益议异因音阴银引隐印英应营迎影拥永用优尤由油游有友右又于余鱼予雨
//   与宇语玉域遇欲育预元原园员圆源远愿院约越月云运杂载再在遭早造责择则泽怎增曾炸展占
//   战站章张掌招找赵照折哲者这真针震振镇阵征争整正政郑证支知之织职直植执值指止只纸志
//   至致置制智质治中钟终种重众周州洲朱诸逐主著助筑住注抓专转庄装状追准着资子自字宗总
//   走足族祖组嘴最罪尊左做作坐座
constexpr uint16_t kCommonHanzi[] = {
    0xB0A1, 0xB0A2, 0xB0A3, 0xB0AE, 0xB0B2, 0xB0B4, 0xB0B5, 0xB0B6, 0xB0B8, 0xB0C2, 0xB0C9, 0xB0CB,
    0xB0CD, 0xB0D1, 0xB0D6, 0xB0D7, 0xB0D9, 0xB0DA, 0xB0DC, 0xB0E0, 0xB0E3, 0xB0E5, 0xB0E6, 0xB0EB,
    0xB0EC, 0xB0EF, 0xB0FC, 0xB1A3, 0xB1A6, 0xB1A7, 0xB1A8, 0xB1A9, 0xB1AC, 0xB1AF, 0xB1B1, 0xB1B3,
    0xB1B4, 0xB1B8, 0xB1BB, 0xB1BE, 0xB1C8, 0xB1CA, 0xB1CF, 0xB1D8, 0xB1DC, 0xB1DF, 0xB1E0, 0xB1E3,
    0xB1E4, 0xB1E9, 0xB1EA, 0xB1ED, 0xB1F0, 0xB1F8, 0xB1F9, 0xB2A1, 0xB2A2, 0xB2A8, 0xB2A9, 0xB2AE,
    0xB2B9, 0xB2BB, 0xB2BC, 0xB2BD, 0xB2BF, 0xB2C4, 0xB2C5, 0xB2C6, 0xB2C9, 0xB2CB, 0xB2CE, 0xB2D0,
    0xB2D8, 0xB2DD, 0xB2DF, 0xB2E2, 0xB2E3, 0xB2E9, 0xB2EC, 0xB2EE, 0xB2FA, 0xB3A1, 0xB3A3, 0xB3A4,
    0xB3A7, 0xB3AC, 0xB3AF, 0xB3B5, 0xB3BC, 0xB3C1, 0xB3C2, 0xB3C6, 0xB3C7, 0xB3C9, 0xB3CC, 0xB3CF,
    0xB3D0, 0xB3D4, 0xB3D6, 0xB3DF, 0xB3E4, 0xB3E5, 0xB3F5, 0xB3F6, 0xB3FD, 0xB3FE, 0xB4A1, 0xB4A6,
    0xB4A8, 0xB4A9, 0xB4AB, 0xB4AC, 0xB4B0, 0xB4B2, 0xB4B4, 0xB4BA, 0xB4BF, 0xB4CA, 0xB4CB, 0xB4CC,
    0xB4CE, 0xB4D3, 0xB4D9, 0xB4E5, 0xB4E6, 0xB4EB, 0xB4ED, 0xB4EF, 0xB4F0, 0xB4F2, 0xB4F3, 0xB4F8,
    0xB4FA, 0xB4FD, 0xB5A3, 0xB5A5, 0xB5AB, 0xB5AF, 0xB5B1, 0xB5B3, 0xB5B5, 0xB5B6, 0xB5B9, 0xB5BA,
    0xB5BC, 0xB5BD, 0xB5C0, 0xB5C2, 0xB5C3, 0xB5C4, 0xB5C6, 0xB5C7, 0xB5C8, 0xB5CD, 0xB5D0, 0xB5D6,
    0xB5D7, 0xB5D8, 0xB5DA, 0xB5DB, 0xB5DC, 0xB5E3, 0xB5E4, 0xB5E7, 0xB5EA, 0xB5F4, 0xB5F7, 0xB6A1,
    0xB6A5, 0xB6A8, 0xB6AB, 0xB6AF, 0xB6B4, 0xB6B7, 0xB6BC, 0xB6BD, 0xB6BE, 0xB6C0, 0xB6C1, 0xB6C8,
    0xB6CB, 0xB6CC, 0xB6CE, 0xB6CF, 0xB6D3, 0xB6D4, 0xB6D9, 0xB6E0, 0xB6ED, 0xB6EE, 0xB6F1, 0xB6F7,
    0xB6F8, 0xB6F9, 0xB6FA, 0xB6FB, 0xB6FE, 0xB7A2, 0xB7A8, 0xB7AD, 0xB7B2, 0xB7B4, 0xB7B6, 0xB7B8,
    0xB7B9, 0xB7BD, 0xB7BF, 0xB7C0, 0xB7C3, 0xB7C5, 0xB7C7, 0xB7C9, 0xB7D1, 0xB7D6, 0xB7DD, 0xB7E2,
    0xB7E7, 0xB7F0, 0xB7F1, 0xB7F2, 0xB7FE, 0xB8A3, 0xB8AE, 0xB8B1, 0xB8B4, 0xB8B6, 0xB8B8, 0xB8BA,
    0xB8BB, 0xB8BD, 0xB8BE, 0xB8C3, 0xB8C4, 0xB8C5, 0xB8C7, 0xB8C9, 0xB8CF, 0xB8D0, 0xB8D2, 0xB8D5,
    0xB8DB, 0xB8DF, 0xB8E3, 0xB8E6, 0xB8E7, 0xB8E8, 0xB8EF, 0xB8F1, 0xB8F6, 0xB8F7, 0xB8F8, 0xB8F9,
    0xB8FA, 0xB8FC, 0xB9A4, 0xB9A5, 0xB9A6, 0xB9A9, 0xB9AB, 0xB9AC, 0xB9B2, 0xB9B9, 0xB9BA, 0xB9BB,
    0xB9C3, 0xB9C4, 0xB9C5, 0xB9C7, 0xB9C8, 0xB9C9, 0xB9CA, 0xB9CB, 0xB9CC, 0xB9D6, 0xB9D8, 0xB9D9,
    0xB9DB, 0xB9DC, 0xB9DD, 0xB9E2, 0xB9E3, 0xB9E6, 0xB9E9, 0xB9ED, 0xB9F3, 0xB9FA, 0xB9FB, 0xB9FD,
    0xB9FE, 0xBAA2, 0xBAA3, 0xBAA6, 0xBAAC, 0xBABA, 0xBABD, 0xBAC1, 0xBAC3, 0xBAC5, 0xBAC8, 0xBACB,
    0xBACD, 0xBACE, 0xBACF, 0xBAD3, 0xBADA, 0xBADC, 0xBAEC, 0xBAF2, 0xBAF3, 0xBAF4, 0xBAF5, 0xBAF6,
    0xBAFA, 0xBAFE, 0xBBA2, 0xBBA4, 0xBBA5, 0xBBA7, 0xBBA8, 0xBBAA, 0xBBAD, 0xBBAE, 0xBBAF, 0xBBB0,
    0xBBB3, 0xBBB5, 0xBBB6, 0xBBB7, 0xBBB9, 0xBBBA, 0xBBBB, 0xBBC6, 0xBBCA, 0xBBD3, 0xBBD8, 0xBBD9,
    0xBBE1, 0xBBE9, 0xBBEC, 0xBBEE, 0xBBEF, 0xBBF0, 0xBBF1, 0xBBF2, 0xBBF5, 0xBBF7, 0xBBF9, 0xBBFA,
    0xBBFD, 0xBCA3, 0xBCA4, 0xBCAA, 0xBCAB, 0xBCAF, 0xBCB0, 0xBCB1, 0xBCB4, 0xBCB6, 0xBCB8, 0xBCBA,
    0xBCBC, 0xBCC3, 0xBCC6, 0xBCC7, 0xBCC8, 0xBCCA, 0xBCCC, 0xBCCD, 0xBCD2, 0xBCD3, 0xBCD7, 0xBCD9,
    0xBCDB, 0xBCDC, 0xBCE0, 0xBCE1, 0xBCE4, 0xBCEC, 0xBCF2, 0xBCF5, 0xBCFB, 0xBCFE, 0xBDA1, 0xBDA2,
    0xBDA3, 0xBDA5, 0xBDA8, 0xBDAB, 0xBDAD, 0xBDB2, 0xBDB5, 0xBDBB, 0xBDC5, 0xBDC7, 0xBDCC, 0xBDCF,
    0xBDD0, 0xBDD3, 0xBDD6, 0xBDD7, 0xBDDA, 0xBDDC, 0xBDE1, 0xBDE2, 0xBDE3, 0xBDE7, 0xBDE8, 0xBDE9,
    0xBDF0, 0xBDF1, 0xBDF4, 0xBDF6, 0xBDF8, 0xBDFB, 0xBDFC, 0xBEA1, 0xBEA6, 0xBEA9, 0xBEAA, 0xBEAB,
    0xBEAD, 0xBEAF, 0xBEB0, 0xBEB2, 0xBEB3, 0xBEB9, 0xBEBA, 0xBEBF, 0xBEC3, 0xBEC5, 0xBEC6, 0xBEC8,
    0xBEC9, 0xBECD, 0xBED3, 0xBED6, 0xBED9, 0xBEDD, 0xBEDE, 0xBEDF, 0xBEE4, 0xBEE7, 0xBEED, 0xBEF5,
    0xBEF6, 0xBEF8, 0xBEF9, 0xBEFC, 0xBEFD, 0xBFA8, 0xBFAA, 0xBFB4, 0xBFB5, 0xBFB9, 0xBFBC, 0xBFBF,
    0xBFC6, 0xBFC9, 0xBFCB, 0xBFCC, 0xBFCD, 0xBFCF, 0xBFD5, 0xBFD6, 0xBFD8, 0xBFDA, 0xBFE0, 0xBFE2,
    0xBFE9, 0xBFEC, 0xBFED, 0xBFEE, 0xBFF1, 0xBFF6, 0xC0A7, 0xC0A8, 0xC0A9, 0xC0AD, 0xC0B4, 0xC0BC,
    0xC0CD, 0xC0CF, 0xC0D5, 0xC0D6, 0xC0D7, 0xC0E0, 0xC0E4, 0xC0EB, 0xC0ED, 0xC0EE, 0xC0EF, 0xC0F1,
    0xC0F6, 0xC0FA, 0xC0FB, 0xC0FD, 0xC1A2, 0xC1A6, 0xC1AA, 0xC1AC, 0xC1B3, 0xC1B7, 0xC1BC, 0xC1BD,
    0xC1BF, 0xC1C1, 0xC1C6, 0xC1CB, 0xC1CF, 0xC1D0, 0xC1D2, 0xC1D6, 0xC1D9, 0xC1E9, 0xC1EC, 0xC1ED,
    0xC1EE, 0xC1F4, 0xC1F5, 0xC1F7, 0xC1F9, 0xC1FA, 0xC2A5, 0xC2B3, 0xC2B6, 0xC2B7, 0xC2BC, 0xC2BD,
    0xC2C3, 0xC2C7, 0xC2C9, 0xC2CA, 0xC2CC, 0xC2D2, 0xC2D4, 0xC2D6, 0xC2D7, 0xC2DB, 0xC2DE, 0xC2E4,
    0xC2E5, 0xC2E7, 0xC2E8, 0xC2E9, 0xC2ED, 0xC2F0, 0xC2F2, 0xC2F4, 0xC2FA, 0xC2FD, 0xC3A6, 0xC3AB,
    0xC3B3, 0xC3B4, 0xC3B7, 0xC3BB, 0xC3BF, 0xC3C0, 0xC3C5, 0xC3C7, 0xC3C9, 0xC3CB, 0xC3CD, 0xC3CE,
    0xC3D4, 0xC3D7, 0xC3D8, 0xC3DC, 0xC3E2, 0xC3E6, 0xC3F0, 0xC3F1, 0xC3F7, 0xC3FB, 0xC3FC, 0xC4A3,
    0xC4A6, 0xC4A9, 0xC4AA, 0xC4AC, 0xC4B1, 0xC4B3, 0xC4B7, 0xC4B8, 0xC4BE, 0xC4BF, 0xC4C3, 0xC4C4,
    0xC4C7, 0xC4C9, 0xC4CB, 0xC4CF, 0xC4D0, 0xC4D1, 0xC4D4, 0xC4D8, 0xC4DA, 0xC4DC, 0xC4E1, 0xC4E3,
    0xC4EA, 0xC4EE, 0xC4EF, 0xC4FA, 0xC4FE, 0xC5A3, 0xC5A5, 0xC5A9, 0xC5AA, 0xC5AC, 0xC5AD, 0xC5AE,
    0xC5B5, 0xC5B7, 0xC5C2, 0xC5C4, 0xC5C5, 0xC5C9, 0xC5CC, 0xC5D0, 0xC5D4, 0xC5DA, 0xC5DC, 0xC5E0,
    0xC5E4, 0xC5F3, 0xC5FA, 0xC6A4, 0xC6AA, 0xC6AC, 0xC6B1, 0xC6B7, 0xC6BD, 0xC6C0, 0xC6C6, 0xC6C8,
    0xC6D5, 0xC6DA, 0xC6DE, 0xC6DF, 0xC6E4, 0xC6E6, 0xC6EB, 0xC6F0, 0xC6F3, 0xC6F7, 0xC6F8, 0xC6FA,
    0xC7A7, 0xC7AE, 0xC7B0, 0xC7B1, 0xC7B9, 0xC7BF, 0xC7D0, 0xC7D2, 0xC7D6, 0xC7D7, 0xC7E0, 0xC7E1,
    0xC7E5, 0xC7E9, 0xC7EB, 0xC7EF, 0xC7F2, 0xC7F3, 0xC7F8, 0xC7FA, 0xC8A1, 0xC8A4, 0xC8A5, 0xC8A8,
    0xC8AB, 0xC8B1, 0xC8B4, 0xC8B7, 0xC8BA, 0xC8BB, 0xC8BE, 0xC8C3, 0xC8C8, 0xC8CB, 0xC8CC, 0xC8CE,
    0xC8CF, 0xC8D4, 0xC8D5, 0xC8D9, 0xC8DD, 0xC8E2, 0xC8E7, 0xC8EB, 0xC8ED, 0xC8F4, 0xC8F5, 0xC8F8,
    0xC8FB, 0xC8FC, 0xC8FD, 0xC9A2, 0xC9AB, 0xC9AD, 0xC9B1, 0xC9B3, 0xC9BD, 0xC9C1, 0xC9C6, 0xC9CB,
    0xC9CC, 0xC9CF, 0xC9D0, 0xC9D9, 0xC9E4, 0xC9E7, 0xC9E8, 0xC9EA, 0xC9EC, 0xC9ED, 0xC9EE, 0xC9F1,
    0xC9F3, 0xC9F5, 0xC9F9, 0xC9FA, 0xC9FD, 0xCAA1, 0xCAA2, 0xCAA4, 0xCAA5, 0xCAA6, 0xCAA7, 0xCAA9,
    0xCAAB, 0xCAAE, 0xCAAF, 0xCAB1, 0xCAB2, 0xCAB3, 0xCAB5, 0xCAB6, 0xCAB7, 0xCAB9, 0xCABC, 0xCABD,
    0xCABE, 0xCABF, 0xCAC0, 0xCAC2, 0xCAC6, 0xCAC7, 0xCACA, 0xCACD, 0xCAD0, 0xCAD2, 0xCAD3, 0xCAD4,
    0xCAD5, 0xCAD6, 0xCAD7, 0xCAD8, 0xCADA, 0xCADB, 0xCADC, 0xCAE4, 0xCAE9, 0xCAEC, 0xCAF4, 0xCAF5,
    0xCAF6, 0xCAF7, 0xCAF8, 0xCAFD, 0xCBAB, 0xCBAD, 0xCBAE, 0xCBAF, 0xCBB0, 0xCBB3, 0xCBB5, 0xCBB9,
    0xCBBC, 0xCBBD, 0xCBBE, 0xCBBF, 0xCBC0, 0xCBC4, 0xCBC6, 0xCBC9, 0xCBCD, 0xCBCE, 0xCBD5, 0xCBD8,
    0xCBD9, 0xCBDF, 0xCBE3, 0xCBE4, 0xCBE6, 0xCBEA, 0xCBEF, 0xCBF0, 0xCBF7, 0xCBF9, 0xCBFB, 0xCBFC,
    0xCBFD, 0xCBFE, 0xCCA8, 0xCCAB, 0xCCAC, 0xCCB8, 0xCCB9, 0xCCBD, 0xCCC3, 0xCCC6, 0xCCD3, 0xCCD6,
    0xCCD7, 0xCCD8, 0xCCE1, 0xCCE2, 0xCCE5, 0xCCE6, 0xCCEC, 0xCCEF, 0xCCF5, 0xCCF8, 0xCCFA, 0xCCFD,
    0xCDA3, 0xCDA5, 0xCDA8, 0xCDAC, 0xCDB3, 0xCDB4, 0xCDB6, 0xCDB7, 0xCDB8, 0xCDBB, 0xCDBC, 0xCDBD,
    0xCDBE, 0xCDC1, 0xCDC5, 0xCDC6, 0xCDCB, 0xCDD0, 0xCDD1, 0xCDE2, 0xCDE5, 0xCDE6, 0xCDEA, 0xCDED,
    0xCDF2, 0xCDF5, 0xCDF6, 0xCDF8, 0xCDF9, 0xCDFB, 0xCDFC, 0xCDFE, 0xCEA2, 0xCEA3, 0xCEA7, 0xCEA8,
    0xCEAA, 0xCEAC, 0xCEAF, 0xCEB0, 0xCEB4, 0xCEB6, 0xCEBB, 0xCEBD, 0xCEC0, 0xCEC2, 0xCEC4, 0xCEC5,
    0xCEC8, 0xCECA, 0xCED2, 0xCED5, 0xCEDD, 0xCEDE, 0xCEE2, 0xCEE4, 0xCEE5, 0xCEE7, 0xCEE8, 0xCEEF,
    0xCEF1, 0xCEF3, 0xCEF6, 0xCEF7, 0xCEFC, 0xCFA2, 0xCFA3, 0xCFAF, 0xCFB0, 0xCFB2, 0xCFB5, 0xCFB7,
    0xCFB8, 0xCFC2, 0xCFC4, 0xCFC8, 0xCFCA, 0xCFD4, 0xCFD5, 0xCFD6, 0xCFD8, 0xCFDE, 0xCFDF, 0xCFE0,
    0xCFE3, 0xCFE7, 0xCFEB, 0xCFEC, 0xCFEE, 0xCFF1, 0xCFF2, 0xCFF3, 0xCFFA, 0xCFFB, 0xD0A1, 0xD0A3,
    0xD0A6, 0xD0A7, 0xD0A9, 0xD0AD, 0xD0B4, 0xD0BB, 0xD0C2, 0xD0C4, 0xD0C5, 0xD0C7, 0xD0CB, 0xD0CC,
    0xD0CD, 0xD0CE, 0xD0D0, 0xD0D1, 0xD0D2, 0xD0D4, 0xD0D5, 0xD0D6, 0xD0DB, 0xD0DD, 0xD0DE, 0xD0E3,
    0xD0E8, 0xD0E9, 0xD0EB, 0xD0ED, 0xD0F2, 0xD0F8, 0xD0FB, 0xD1A1, 0xD1A7, 0xD1A9, 0xD1AA, 0xD1B0,
    0xD1B5, 0xD1B8, 0xD1B9, 0xD1BD, 0xD1C0, 0xD1C5, 0xD1C7, 0xD1CC, 0xD1CF, 0xD1D0, 0xD1D3, 0xD1D4,
    0xD1DB, 0xD1DD, 0xD1E9, 0xD1EB, 0xD1EE, 0xD1EF, 0xD1F3, 0xD1F4, 0xD1F8, 0xD1F9, 0xD2A1, 0xD2A9,
    0xD2AA, 0xD2AF, 0xD2B0, 0xD2B2, 0xD2B3, 0xD2B5, 0xD2B6, 0xD2B9, 0xD2BB, 0xD2BD, 0xD2C0, 0xD2C1,
    0xD2C2, 0xD2C5, 0xD2C6, 0xD2C9, 0xD2D1, 0xD2D4, 0xD2D5, 0xD2D7, 0xD2DA, 0xD2E0, 0xD2E2, 0xD2E5,
    0xD2E6, 0xD2E9, 0xD2EC, 0xD2F2, 0xD2F4, 0xD2F5, 0xD2F8, 0xD2FD, 0xD2FE, 0xD3A1, 0xD3A2, 0xD3A6,
    0xD3AA, 0xD3AD, 0xD3B0, 0xD3B5, 0xD3C0, 0xD3C3, 0xD3C5, 0xD3C8, 0xD3C9, 0xD3CD, 0xD3CE, 0xD3D0,
    0xD3D1, 0xD3D2, 0xD3D6, 0xD3DA, 0xD3E0, 0xD3E3, 0xD3E8, 0xD3EA, 0xD3EB, 0xD3EE, 0xD3EF, 0xD3F1,
    0xD3F2, 0xD3F6, 0xD3FB, 0xD3FD, 0xD4A4, 0xD4AA, 0xD4AD, 0xD4B0, 0xD4B1, 0xD4B2, 0xD4B4, 0xD4B6,
    0xD4B8, 0xD4BA, 0xD4BC, 0xD4BD, 0xD4C2, 0xD4C6, 0xD4CB, 0xD4D3, 0xD4D8, 0xD4D9, 0xD4DA, 0xD4E2,
    0xD4E7, 0xD4EC, 0xD4F0, 0xD4F1, 0xD4F2, 0xD4F3, 0xD4F5, 0xD4F6, 0xD4F8, 0xD5A8, 0xD5B9, 0xD5BC,
    0xD5BD, 0xD5BE, 0xD5C2, 0xD5C5, 0xD5C6, 0xD5D0, 0xD5D2, 0xD5D4, 0xD5D5, 0xD5DB, 0xD5DC, 0xD5DF,
    0xD5E2, 0xD5E6, 0xD5EB, 0xD5F0, 0xD5F1, 0xD5F2, 0xD5F3, 0xD5F7, 0xD5F9, 0xD5FB, 0xD5FD, 0xD5FE,
    0xD6A3, 0xD6A4, 0xD6A7, 0xD6AA, 0xD6AE, 0xD6AF, 0xD6B0, 0xD6B1, 0xD6B2, 0xD6B4, 0xD6B5, 0xD6B8,
    0xD6B9, 0xD6BB, 0xD6BD, 0xD6BE, 0xD6C1, 0xD6C2, 0xD6C3, 0xD6C6, 0xD6C7, 0xD6CA, 0xD6CE, 0xD6D0,
    0xD6D3, 0xD6D5, 0xD6D6, 0xD6D8, 0xD6DA, 0xD6DC, 0xD6DD, 0xD6DE, 0xD6EC, 0xD6EE, 0xD6F0, 0xD6F7,
    0xD6F8, 0xD6FA, 0xD6FE, 0xD7A1, 0xD7A2, 0xD7A5, 0xD7A8, 0xD7AA, 0xD7AF, 0xD7B0, 0xD7B4, 0xD7B7,
    0xD7BC, 0xD7C5, 0xD7CA, 0xD7D3, 0xD7D4, 0xD7D6, 0xD7DA, 0xD7DC, 0xD7DF, 0xD7E3, 0xD7E5, 0xD7E6,
    0xD7E9, 0xD7EC, 0xD7EE, 0xD7EF, 0xD7F0, 0xD7F3, 0xD7F6, 0xD7F7, 0xD7F8, 0xD7F9,
};

struct Cp936 {
  static int single(unsigned b) {
    if (b == 0x80) return 12 * kBit;  // the euro sign
    return b == 0xFF ? kInvalid : kNone;
  }
  static int pair(unsigned lead, unsigned trail) {
    if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return kNone;
    if (trail >= 0xA1) {
      if (lead >= 0xB0 && lead <= 0xD7) {  // the common hanzi of GB 2312
        const auto code = static_cast<uint16_t>(lead << 8 | trail);
        return std::binary_search(std::begin(kCommonHanzi), std::end(kCommonHanzi), code)
                   ? 10 * kBit
                   : 14 * kBit;
      }
      if (lead >= 0xD8 && lead <= 0xF7) return 16 * kBit;  // its rarer ones
      if (lead >= 0xA1 && lead <= 0xA9) return 13 * kBit;  // its symbols, kana, fullwidth ASCII
      if ((lead >= 0xAA && lead <= 0xAF) || lead >= 0xF8) return kUserDefined;
      return 17 * kBit;  // the hanzi that GBK adds
    }
    if (lead >= 0xA1 && lead <= 0xA7) return kUserDefined;
    return 17 * kBit;
  }
};

// The hangul syllables most common in Korean words and in the names of a game's files, as
// KS X 1001 and cp949 write them (`iconv -f UTF-8 -t CP949` of the text below), in order:
//   가각간감강개거건걸것게겠격견결경계고공과관교구국군권그근글금급기길김까꼴끝나난날
//   남내너넷년노는능니님다단달담당대더던데도돌동된될두둘뒤드들등때라락란람랑래량러레
//   력련령로록론료루류르른를름리릭릴림립마만말매맵머멈메며면명모몬못무문물미민밀바박
//   반받발밤방배백버번벌법벨변별병보복본부북분불비빛빠사산살상색생서석선설성세셋션소
//   속손송수순술스습승시식신실심쓰씨아악안않알앞야약양어언얼업없었에여역연열였영예오
//   온옵와왕외왼요용우운울원월위유으은을음의이인일임입있자잘장재저적전점접정제조족존
//   종좋주죽준줄중즈증지직진질집쪽차찾책처천철첫청체초총최추축출춤충취치친카캐커컴케
//   코쿠크클키타탄태터테템토통투트튼팀팅파패페편포폭폰표푸품프플피필하학한할함합항해
//   행향허험헤현형호화확환활황회효후휴흐희히힘
constexpr uint16_t kCommonHangul[] = {
    0xB0A1, 0xB0A2, 0xB0A3, 0xB0A8, 0xB0AD, 0xB0B3, 0xB0C5, 0xB0C7, 0xB0C9, 0xB0CD, 0xB0D4, 0xB0DA,
    0xB0DD, 0xB0DF, 0xB0E1, 0xB0E6, 0xB0E8, 0xB0ED, 0xB0F8, 0xB0FA, 0xB0FC, 0xB1B3, 0xB1B8, 0xB1B9,
    0xB1BA, 0xB1C7, 0xB1D7, 0xB1D9, 0xB1DB, 0xB1DD, 0xB1DE, 0xB1E2, 0xB1E6, 0xB1E8, 0xB1EE, 0xB2C3,
    0xB3A1, 0xB3AA, 0xB3AD, 0xB3AF, 0xB3B2, 0xB3BB, 0xB3CA, 0xB3DD, 0xB3E2, 0xB3EB, 0xB4C2, 0xB4C9,
    0xB4CF, 0xB4D4, 0xB4D9, 0xB4DC, 0xB4DE, 0xB4E3, 0xB4E7, 0xB4EB, 0xB4F5, 0xB4F8, 0xB5A5, 0xB5B5,
    0xB5B9, 0xB5BF, 0xB5C8, 0xB5C9, 0xB5CE, 0xB5D1, 0xB5DA, 0xB5E5, 0xB5E9, 0xB5EE, 0xB6A7, 0xB6F3,
    0xB6F4, 0xB6F5, 0xB6F7, 0xB6FB, 0xB7A1, 0xB7AE, 0xB7AF, 0xB7B9, 0xB7C2, 0xB7C3, 0xB7C9, 0xB7CE,
    0xB7CF, 0xB7D0, 0xB7E1, 0xB7E7, 0xB7F9, 0xB8A3, 0xB8A5, 0xB8A6, 0xB8A7, 0xB8AE, 0xB8AF, 0xB8B1,
    0xB8B2, 0xB8B3, 0xB8B6, 0xB8B8, 0xB8BB, 0xB8C5, 0xB8CA, 0xB8D3, 0xB8D8, 0xB8DE, 0xB8E7, 0xB8E9,
    0xB8ED, 0xB8F0, 0xB8F3, 0xB8F8, 0xB9AB, 0xB9AE, 0xB9B0, 0xB9CC, 0xB9CE, 0xB9D0, 0xB9D9, 0xB9DA,
    0xB9DD, 0xB9DE, 0xB9DF, 0xB9E3, 0xB9E6, 0xB9E8, 0xB9E9, 0xB9F6, 0xB9F8, 0xB9FA, 0xB9FD, 0xBAA7,
    0xBAAF, 0xBAB0, 0xBAB4, 0xBAB8, 0xBAB9, 0xBABB, 0xBACE, 0xBACF, 0xBAD0, 0xBAD2, 0xBAF1, 0xBAFB,
    0xBAFC, 0xBBE7, 0xBBEA, 0xBBEC, 0xBBF3, 0xBBF6, 0xBBFD, 0xBCAD, 0xBCAE, 0xBCB1, 0xBCB3, 0xBCBA,
    0xBCBC, 0xBCC2, 0xBCC7, 0xBCD2, 0xBCD3, 0xBCD5, 0xBCDB, 0xBCF6, 0xBCF8, 0xBCFA, 0xBDBA, 0xBDC0,
    0xBDC2, 0xBDC3, 0xBDC4, 0xBDC5, 0xBDC7, 0xBDC9, 0xBEB2, 0xBEBE, 0xBEC6, 0xBEC7, 0xBEC8, 0xBECA,
    0xBECB, 0xBED5, 0xBEDF, 0xBEE0, 0xBEE7, 0xBEEE, 0xBEF0, 0xBEF3, 0xBEF7, 0xBEF8, 0xBEFA, 0xBFA1,
    0xBFA9, 0xBFAA, 0xBFAC, 0xBFAD, 0xBFB4, 0xBFB5, 0xBFB9, 0xBFC0, 0xBFC2, 0xBFC9, 0xBFCD, 0xBFD5,
    0xBFDC, 0xBFDE, 0xBFE4, 0xBFEB, 0xBFEC, 0xBFEE, 0xBFEF, 0xBFF8, 0xBFF9, 0xC0A7, 0xC0AF, 0xC0B8,
    0xC0BA, 0xC0BB, 0xC0BD, 0xC0C7, 0xC0CC, 0xC0CE, 0xC0CF, 0xC0D3, 0xC0D4, 0xC0D6, 0xC0DA, 0xC0DF,
    0xC0E5, 0xC0E7, 0xC0FA, 0xC0FB, 0xC0FC, 0xC1A1, 0xC1A2, 0xC1A4, 0xC1A6, 0xC1B6, 0xC1B7, 0xC1B8,
    0xC1BE, 0xC1C1, 0xC1D6, 0xC1D7, 0xC1D8, 0xC1D9, 0xC1DF, 0xC1EE, 0xC1F5, 0xC1F6, 0xC1F7, 0xC1F8,
    0xC1FA, 0xC1FD, 0xC2CA, 0xC2F7, 0xC3A3, 0xC3A5, 0xC3B3, 0xC3B5, 0xC3B6, 0xC3B9, 0xC3BB, 0xC3BC,
    0xC3CA, 0xC3D1, 0xC3D6, 0xC3DF, 0xC3E0, 0xC3E2, 0xC3E3, 0xC3E6, 0xC3EB, 0xC4A1, 0xC4A3, 0xC4AB,
    0xC4B3, 0xC4BF, 0xC4C4, 0xC4C9, 0xC4DA, 0xC4ED, 0xC5A9, 0xC5AC, 0xC5B0, 0xC5B8, 0xC5BA, 0xC5C2,
    0xC5CD, 0xC5D7, 0xC5DB, 0xC5E4, 0xC5EB, 0xC5F5, 0xC6AE, 0xC6B0, 0xC6C0, 0xC6C3, 0xC6C4, 0xC6D0,
    0xC6E4, 0xC6ED, 0xC6F7, 0xC6F8, 0xC6F9, 0xC7A5, 0xC7AA, 0xC7B0, 0xC7C1, 0xC7C3, 0xC7C7, 0xC7CA,
    0xC7CF, 0xC7D0, 0xC7D1, 0xC7D2, 0xC7D4, 0xC7D5, 0xC7D7, 0xC7D8, 0xC7E0, 0xC7E2, 0xC7E3, 0xC7E8,
    0xC7EC, 0xC7F6, 0xC7FC, 0xC8A3, 0xC8AD, 0xC8AE, 0xC8AF, 0xC8B0, 0xC8B2, 0xC8B8, 0xC8BF, 0xC8C4,
    0xC8DE, 0xC8E5, 0xC8F1, 0xC8F7, 0xC8FB,
};

struct Cp949 {
  static int single(unsigned b) { return b == 0x80 || b == 0xFF ? kInvalid : kNone; }
  static int pair(unsigned lead, unsigned trail) {
    if (trail >= 0xA1 && trail <= 0xFE) {
      if (lead >= 0xB0 && lead <= 0xC8) {  // the hangul of KS X 1001
        const auto code = static_cast<uint16_t>(lead << 8 | trail);
        return std::binary_search(std::begin(kCommonHangul), std::end(kCommonHangul), code)
                   ? 9 * kBit
                   : 13 * kBit;
      }
      if (lead >= 0xA1 && lead <= 0xAC) return 13 * kBit;  // its symbols, jamo, kana
      if (lead >= 0xCA && lead <= 0xFD) return 15 * kBit;  // hanja
      if (lead <= 0xA0) return 17 * kBit;                  // the hangul that UHC adds
      if (lead == 0xC9 || lead == 0xFE) return kUserDefined;
      return kNone;
    }
    const bool uhcTrail = (trail >= 0x41 && trail <= 0x5A) || (trail >= 0x61 && trail <= 0x7A) ||
                          (trail >= 0x81 && trail <= 0xA0);
    return uhcTrail && lead <= 0xC6 ? 17 * kBit : kNone;  // the hangul that UHC adds
  }
};

struct Cp950 {
  static int single(unsigned b) { return b == 0x80 || b == 0xFF ? kInvalid : kNone; }
  static int pair(unsigned lead, unsigned trail) {
    if (trail < 0x40 || (trail > 0x7E && trail < 0xA1) || trail == 0xFF) return kNone;
    if (lead >= 0xA1 && lead <= 0xA3) return 13 * kBit;  // symbols, fullwidth letters, bopomofo
    if ((lead >= 0xA4 && lead <= 0xC5) || (lead == 0xC6 && trail <= 0x7E)) {
      return 12 * kBit;  // the common hanzi of Big5
    }
    if (lead >= 0xC9 && lead <= 0xF9) return 15 * kBit;  // its rarer ones
    return kUserDefined;                                 // or unassigned
  }
};

// A character of two bytes costs more beside an ASCII letter, as a Cyrillic letter does:
// names hold such characters in runs ("タイトル", "背景01"), and a pair read out of an
// accented letter or a curly quote and the ASCII letter behind it ("Média", "Don’t") stands
// among ASCII letters.
template <typename Page>
int64_t readDoubleByte(std::string_view name) {
  int64_t cost = 0;
  bool afterAsciiLetter = false;  // the last character was an ASCII letter
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    const int alone = b < 0x80 ? kAscii : Page::single(b);
    const int pair = alone == kNone && i + 1 < name.size()
                         ? Page::pair(b, static_cast<unsigned char>(name[i + 1]))
                         : kNone;
    const bool besideAscii = afterAsciiLetter;
    afterAsciiLetter = b < 0x80 && isAsciiLetter(b);
    if (alone != kNone) {
      cost += alone;
      ++i;
    } else if (pair != kNone) {
      cost += pair;
      i += 2;
      if (besideAscii || (i < name.size() && isAsciiLetter(static_cast<unsigned char>(name[i])))) {
        cost += kScriptBesideAscii;
      }
    } else {
      cost += kInvalid;  // and the next byte is read anew, as decoding does
      ++i;
    }
  }
  return cost;
}

// ---- UTF-8: a character of two bytes (Latin, Greek, Cyrillic, Hebrew, Arabic), three (the
// scripts of Asia) or four.

int64_t readUtf8(std::string_view name) {
  int64_t cost = 0;
  for (std::size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x80) {
      cost += kAscii;
      ++i;
      continue;
    }
    const std::size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                               : b >= 0xE0 && b <= 0xEF ? 3
                               : b >= 0xF0 && b <= 0xF4 ? 4
                                                        : 0;
    bool valid = length > 0 && i + length <= name.size();
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = (static_cast<unsigned char>(name[i + k]) & 0xC0) == 0x80;
    }
    if (valid) {
      // Neither a C1 control, nor a longer spelling than its character needs, nor a
      // surrogate, nor beyond U+10FFFF.
      const auto second = static_cast<unsigned char>(name[i + 1]);
      valid = !(b == 0xC2 && second < 0xA0) && !(b == 0xE0 && second < 0xA0) &&
              !(b == 0xED && second >= 0xA0) && !(b == 0xF0 && second < 0x90) &&
              !(b == 0xF4 && second >= 0x90);
    }
    if (!valid) {
      cost += kInvalid;
      ++i;
      continue;
    }
    cost += static_cast<int>(4 * length) * kBit;
    i += length;
  }
  return cost;
}

// ---- The candidates

// Code pages of one script read much alike: French names are letters in windows-1250 as in
// windows-1252, and only a few bytes tell them apart.
enum class Script : uint8_t {
  Latin,
  Cyrillic,
  Greek,
  Hebrew,
  Arabic,
  Thai,
  Japanese,
  SimplifiedChinese,
  Korean,
  TraditionalChinese,
  Unicode,
};

struct Candidate {
  std::string_view charset;  // as --charset names it
  unsigned codePage;
  Script script;
  std::string_view names;  // what its names are written in, for people
};

// The most common first: of readings in one script that cost about the same, the first is
// named.
enum Index : std::size_t {
  kWindows1252,
  kUtf8,
  kCp932,
  kCp936,
  kCp949,
  kCp950,
  kWindows1251,
  kWindows1250,
  kWindows1253,
  kWindows1254,
  kWindows1255,
  kWindows1256,
  kWindows1257,
  kWindows1258,
  kCp874,
  kIndexes,  // how many there are
};
constexpr std::array<Candidate, CharsetGuess::kCandidates> kKnown{{
    {"windows-1252", 1252, Script::Latin, "Western European"},
    {"utf-8", 65001, Script::Unicode, "Unicode"},
    {"cp932", 932, Script::Japanese, "Japanese"},
    {"cp936", 936, Script::SimplifiedChinese, "Simplified Chinese"},
    {"cp949", 949, Script::Korean, "Korean"},
    {"cp950", 950, Script::TraditionalChinese, "Traditional Chinese"},
    {"windows-1251", 1251, Script::Cyrillic, "Cyrillic"},
    {"windows-1250", 1250, Script::Latin, "Central European"},
    {"windows-1253", 1253, Script::Greek, "Greek"},
    {"windows-1254", 1254, Script::Latin, "Turkish"},
    {"windows-1255", 1255, Script::Hebrew, "Hebrew"},
    {"windows-1256", 1256, Script::Arabic, "Arabic"},
    {"windows-1257", 1257, Script::Latin, "Baltic"},
    {"windows-1258", 1258, Script::Latin, "Vietnamese"},
    {"cp874", 874, Script::Thai, "Thai"},
}};
static_assert(kIndexes == kKnown.size(), "one index for each candidate");

// Whether the index of each code page is where kKnown holds it.
constexpr bool indexesMatch() {
  constexpr std::pair<Index, unsigned> kPages[] = {
      {kWindows1252, 1252}, {kUtf8, 65001},       {kCp932, 932},        {kCp936, 936},
      {kCp949, 949},        {kCp950, 950},        {kWindows1251, 1251}, {kWindows1250, 1250},
      {kWindows1253, 1253}, {kWindows1254, 1254}, {kWindows1255, 1255}, {kWindows1256, 1256},
      {kWindows1257, 1257}, {kWindows1258, 1258}, {kCp874, 874}};
  for (const auto& [index, codePage] : kPages) {
    if (kKnown[index].codePage != codePage) return false;
  }
  return std::size(kPages) == kIndexes;
}
static_assert(indexesMatch(), "each index names the code page of its candidate");

struct SingleByteEntry {
  Index index;
  SingleByteCandidate page;
};
constexpr SingleByteEntry kSingleBytePages[] = {
    {kWindows1250, candidateOf(kPage1250)}, {kWindows1251, candidateOf(kPage1251)},
    {kWindows1252, candidateOf(kPage1252)}, {kWindows1253, candidateOf(kPage1253)},
    {kWindows1254, candidateOf(kPage1254)}, {kWindows1255, candidateOf(kPage1255)},
    {kWindows1256, candidateOf(kPage1256)}, {kWindows1257, candidateOf(kPage1257)},
    {kWindows1258, candidateOf(kPage1258)}, {kCp874, candidateOf(kPage874)},
};

// Too few bytes from 0x80 up prove nothing: a name or two may hold a symbol or a letter that
// reads as well one way as another. Eight are two or three words of Japanese or Russian.
constexpr int64_t kFewestHighBytes = 8;
// Past this many the verdict is settled, and more names are not read.
constexpr int64_t kEnoughHighBytes = int64_t{1} << 16;
// Far more likely: ahead of the chosen reading by 24 bits (a likelihood 2^24 times as great)
// and by a bit a byte from 0x80 up. In the tests' tables, names in one code page never read
// better in another script by more than half a bit a byte, and then only a handful of them,
// by a few bits in all.
constexpr int64_t kLeadOverChosen = 24 * kBit;
constexpr int64_t kLeadOverChosenPerByte = kBit;
// Told apart from every reading in another script: ahead of each by 12 bits and half a bit a
// byte. Of the readings in its own script that come as close, the most common is named.
constexpr int64_t kLeadOverOthers = 12 * kBit;
constexpr int64_t kLeadOverOthersPerByte = kBit / 2;

}  // namespace

void CharsetGuess::add(std::string_view stored) {
  if (highBytes_ >= kEnoughHighBytes) return;
  const auto high = std::count_if(stored.begin(), stored.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
  if (high == 0) return;
  highBytes_ += high;
  for (const SingleByteEntry& entry : kSingleBytePages) {
    cost_[entry.index] += readSingleByte(entry.page, stored);
  }
  cost_[kCp932] += readDoubleByte<Cp932>(stored);
  cost_[kCp936] += readDoubleByte<Cp936>(stored);
  cost_[kCp949] += readDoubleByte<Cp949>(stored);
  cost_[kCp950] += readDoubleByte<Cp950>(stored);
  cost_[kUtf8] += readUtf8(stored);
}

std::string_view charsetLanguage(std::string_view charset) {
  for (const Candidate& candidate : kKnown) {
    if (candidate.charset == charset) return candidate.names;
  }
  return {};
}

std::optional<std::string_view> CharsetGuess::hint(std::string_view chosen) const {
  const std::optional<unsigned> codePage = codePageOf(chosen);
  const auto chosenAt = std::find_if(kKnown.begin(), kKnown.end(), [&](const Candidate& c) {
    return codePage && c.codePage == *codePage;
  });
  if (chosenAt == kKnown.end() || highBytes_ < kFewestHighBytes) return std::nullopt;
  const auto chosenIndex = static_cast<std::size_t>(chosenAt - kKnown.begin());
  auto ahead = [&](std::size_t first, std::size_t second, int64_t least, int64_t perByte) {
    return cost_[second] - cost_[first] >= std::max(least, perByte * highBytes_);
  };

  // The likeliest reading, and of those in its script that come close the most common.
  const auto likeliest =
      static_cast<std::size_t>(std::min_element(cost_.begin(), cost_.end()) - cost_.begin());
  std::size_t best = 0;
  while (kKnown[best].script != kKnown[likeliest].script ||
         ahead(likeliest, best, kLeadOverOthers, kLeadOverOthersPerByte)) {
    ++best;
  }
  if (best == chosenIndex || !ahead(best, chosenIndex, kLeadOverChosen, kLeadOverChosenPerByte)) {
    return std::nullopt;
  }
  for (std::size_t i = 0; i < kKnown.size(); ++i) {
    if (i != chosenIndex && kKnown[i].script != kKnown[likeliest].script &&
        !ahead(likeliest, i, kLeadOverOthers, kLeadOverOthersPerByte)) {
      return std::nullopt;  // the bytes do not tell the scripts apart
    }
  }
  return kKnown[best].charset;
}

}  // namespace morvik
