#include "demo/demo_pinyin.h"

#include <QHash>
#include <QStringList>

#include <cstddef>

namespace hc::demo {

namespace {

struct Spelling {
    const char* name;
    const char* pinyin; // syllables without tone marks, separated by blanks
};

// The sample herbs, as the pharmacopoeia spells their names in pinyin.
constexpr Spelling herbSpellings[] = {
    {"黄芪", "huang qi"},    {"党参", "dang shen"}, {"白术", "bai zhu"},
    {"茯苓", "fu ling"},     {"甘草", "gan cao"},   {"当归", "dang gui"},
    {"川芎", "chuan xiong"}, {"白芍", "bai shao"},  {"熟地黄", "shu di huang"},
    {"陈皮", "chen pi"},     {"半夏", "ban xia"},   {"柴胡", "chai hu"},
    {"黄芩", "huang qin"},   {"桂枝", "gui zhi"},   {"生姜", "sheng jiang"},
    {"大枣", "da zao"},      {"山药", "shan yao"},  {"枸杞子", "gou qi zi"},
    {"丹参", "dan shen"},    {"麦冬", "mai dong"},  {"细辛", "xi xin"},
    {"甘遂", "gan sui"},     {"海藻", "hai zao"},   {"桃仁", "tao ren"},
};

// The sample patients, in the Hanyu Pinyin spelling of their names (surnames read as surnames).
constexpr Spelling patientSpellings[] = {
    {"王秀英", "wang xiu ying"},  {"李建国", "li jian guo"},    {"张敏", "zhang min"},
    {"刘洋", "liu yang"},         {"陈静", "chen jing"},        {"杨志强", "yang zhi qiang"},
    {"赵丽华", "zhao li hua"},    {"黄伟", "huang wei"},        {"周婷", "zhou ting"},
    {"吴国平", "wu guo ping"},    {"徐芳", "xu fang"},          {"孙浩", "sun hao"},
    {"郑淑芬", "zheng shu fen"},  {"马俊杰", "ma jun jie"},     {"朱玉兰", "zhu yu lan"},
    {"胡振华", "hu zhen hua"},    {"郭雅琴", "guo ya qin"},     {"何文斌", "he wen bin"},
    {"高丽娟", "gao li juan"},    {"林志远", "lin zhi yuan"},   {"罗秀梅", "luo xiu mei"},
    {"梁宏伟", "liang hong wei"}, {"宋春燕", "song chun yan"},  {"谢德明", "xie de ming"},
    {"韩晓红", "han xiao hong"},  {"唐建平", "tang jian ping"}, {"冯丽萍", "feng li ping"},
    {"于海涛", "yu hai tao"},     {"董晓燕", "dong xiao yan"},  {"萧国栋", "xiao guo dong"},
    {"程美玲", "cheng mei ling"}, {"曹永强", "cao yong qiang"}, {"袁丽君", "yuan li jun"},
    {"邓志明", "deng zhi ming"},  {"许秀兰", "xu xiu lan"},     {"傅晓东", "fu xiao dong"},
    {"沈玉珍", "shen yu zhen"},   {"曾宪文", "zeng xian wen"},  {"彭丽丽", "peng li li"},
    {"吕建华", "lv jian hua"},    {"苏雪梅", "su xue mei"},     {"卢志刚", "lu zhi gang"},
    {"蒋桂英", "jiang gui ying"}, {"蔡明辉", "cai ming hui"},   {"贾晓玲", "jia xiao ling"},
    {"丁卫东", "ding wei dong"},
};

// The titles of the sample prescription, symptom and advice templates.
constexpr Spelling templateSpellings[] = {
    {"四君子汤", "si jun zi tang"},
    {"四物汤", "si wu tang"},
    {"补中益气加减", "bu zhong yi qi jia jian"},
    {"脾胃气虚", "pi wei qi xu"},
    {"风寒感冒", "feng han gan mao"},
    {"失眠多梦", "shi mian duo meng"},
    {"常规汤剂医嘱", "chang gui tang ji yi zhu"},
    {"感冒期间", "gan mao qi jian"},
    {"调理脾胃", "tiao li pi wei"},
};

template <std::size_t N>
void addSpellings(QHash<QString, QStringList>& table, const Spelling (&list)[N]) {
    for (const Spelling& s : list) {
        QStringList syllables = QString::fromLatin1(s.pinyin).split(u' ', Qt::SkipEmptyParts);
        for (QString& syllable : syllables)
            syllable.replace(u'u', u'v'); // "lv" and "lu" both reach 吕: one letter here
        table.insert(QString::fromUtf8(s.name), syllables);
    }
}

QHash<QString, QStringList> buildTable() {
    QHash<QString, QStringList> table;
    addSpellings(table, herbSpellings);
    addSpellings(table, patientSpellings);
    addSpellings(table, templateSpellings);
    return table;
}

const QHash<QString, QStringList>& spellings() {
    static const QHash<QString, QStringList> table = buildTable();
    return table;
}

// Lower-case Latin letters only, or empty when the keyword holds anything else.
QString latinKey(const QString& keyword) {
    QString key;
    for (const QChar c : keyword) {
        if (c == u' ' || c == u'\'' || c == u'\u3000')
            continue;
        const QChar lower = c.toLower();
        if (lower < u'a' || lower > u'z')
            return {};
        key.append(lower == u'u' ? QChar(u'v') : lower);
    }
    return key;
}

// Whether `key` from `at` on is a run of non-empty beginnings of the syllables from `syllable` on.
bool spells(const QStringList& syllables, qsizetype syllable, const QString& key, qsizetype at) {
    if (at == key.size())
        return true;
    if (syllable == syllables.size())
        return false;
    const QString& s = syllables.at(syllable);
    for (qsizetype n = 1; n <= s.size() && at + n <= key.size(); ++n) {
        if (s.at(n - 1) != key.at(at + n - 1))
            return false;
        if (spells(syllables, syllable + 1, key, at + n))
            return true;
    }
    return false;
}

} // namespace

bool pinyinFits(const QString& name, const QString& keyword) {
    const QString key = latinKey(keyword);
    const auto found = spellings().constFind(name.trimmed());
    if (key.isEmpty() || found == spellings().constEnd())
        return false;
    const QStringList& syllables = *found;
    for (qsizetype first = 0; first < syllables.size(); ++first)
        if (spells(syllables, first, key, 0))
            return true;
    return false;
}

} // namespace hc::demo
