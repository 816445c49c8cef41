/*
 * Checks how raw terminal bytes turn into keys, for several terminal dialects, Alt combinations
 * and UTF-8 input. The table feeds each byte string as one chunk followed by a quiet gap; the
 * tests after it split bytes over several KeyDecoderFeed calls on one KeyDecoder, which carries
 * unfinished input from call to call. Finished keys are appended to the caller's vector, and
 * KeyDecoderQuietGap settles whatever is still pending. Read boundaries matter: Esc and a letter
 * in one read are an Alt key, but in two reads they are two keys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/key_decoder.h"

namespace {

// The leading zero byte keeps scan codes apart from characters: Ext(16) is Alt+Q, while Ch(16) is
// a control character.
std::string Ext(int scan) {
    return std::string(1, '\0') + static_cast<char>(scan);
}
std::string Ch(int code) {
    return std::string(1, static_cast<char>(code));
}

// All keys of one chunk, with a quiet gap after it.
std::vector<std::string> Decode(const std::string& bytes) {
    // A new decoder for each chunk keeps pending bytes of one case out of the next.
    KeyDecoder decoder;
    std::vector<std::string> keys;
    KeyDecoderFeed(decoder, bytes, keys);
    KeyDecoderQuietGap(decoder, keys);
    return keys;
}

// Name also becomes part of the gtest test name, so it must be unique and use only letters, digits
// and underscores. Bytes is a std::string so that a case can contain a zero byte.
struct Case {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Keys;
};

// Puts Esc in front. A hex escape in C++ takes in every hex digit that follows, so "\x1bF" would
// be read as one oversized character; that is why some Alt cases below break their literal in two.
std::string E(const std::string& rest) {
    return "\x1b" + rest;
}

class KeyDecoderTable : public ::testing::TestWithParam<Case> {};

TEST_P(KeyDecoderTable, DecodesTheChunk) {
    const Case& c = GetParam();
    EXPECT_EQ(Decode(c.Bytes), c.Keys) << c.Name;
}

// In a sequence such as Esc "[1;5C" the 5 is the modifier and is dropped, leaving Right. The VT
// numbers for function keys have a hole: 15 is F5 but 17 is F6. Return followed by line feed is
// one Enter, while the reverse order is two. A sequence with no known meaning yields nothing up to
// and including its final byte, however long, so the "k" or "a" behind it shows where decoding
// resumes. A control byte breaks off an unfinished sequence yet still counts as a key itself, as
// in Esc "[1" and Return.
const Case Cases[] = {
    // Cursor keys in both cursor-key modes.
    {"csi_up", E("[A"), {Ext(KeyUp)}},
    {"csi_down", E("[B"), {Ext(KeyDown)}},
    {"csi_right", E("[C"), {Ext(KeyRight)}},
    {"csi_left", E("[D"), {Ext(KeyLeft)}},
    {"ss3_up", E("OA"), {Ext(KeyUp)}},
    {"ss3_down", E("OB"), {Ext(KeyDown)}},
    {"ss3_right", E("OC"), {Ext(KeyRight)}},
    {"ss3_left", E("OD"), {Ext(KeyLeft)}},
    // Home and End in every common spelling.
    {"home_1", E("[1~"), {Ext(KeyHome)}},
    {"home_7", E("[7~"), {Ext(KeyHome)}},
    {"home_h", E("[H"), {Ext(KeyHome)}},
    {"home_ss3", E("OH"), {Ext(KeyHome)}},
    {"end_4", E("[4~"), {Ext(KeyEnd)}},
    {"end_8", E("[8~"), {Ext(KeyEnd)}},
    {"end_f", E("[F"), {Ext(KeyEnd)}},
    {"end_ss3", E("OF"), {Ext(KeyEnd)}},
    // The editing keys.
    {"ins", E("[2~"), {Ext(KeyIns)}},
    {"del", E("[3~"), {Ext(KeyDel)}},
    {"pgup", E("[5~"), {Ext(KeyPgUp)}},
    {"pgdn", E("[6~"), {Ext(KeyPgDn)}},
    // Modifiers are taken as the plain key.
    {"ctrl_right", E("[1;5C"), {Ext(KeyRight)}},
    {"shift_up", E("[1;2A"), {Ext(KeyUp)}},
    {"ctrl_del", E("[3;5~"), {Ext(KeyDel)}},
    {"alt_pgdn", E("[6;3~"), {Ext(KeyPgDn)}},
    {"shift_home", E("[1;2H"), {Ext(KeyHome)}},
    // Function keys: xterm, VT220 and the Linux console.
    {"f1_ss3", E("OP"), {Ext(KeyF1)}},
    {"f4_ss3", E("OS"), {Ext(KeyF1 + 3)}},
    {"f1_vt", E("[11~"), {Ext(KeyF1)}},
    {"f5_vt", E("[15~"), {Ext(KeyF1 + 4)}},
    {"f6_vt", E("[17~"), {Ext(KeyF1 + 5)}},
    {"f10_vt", E("[21~"), {Ext(KeyF10)}},
    {"f1_linux", E("[[A"), {Ext(KeyF1)}},
    {"f5_linux", E("[[E"), {Ext(KeyF1 + 4)}},
    {"shift_f2", E("[1;2Q"), {Ext(KeyF1 + 1)}},
    // Single bytes.
    {"del_is_backspace", "\x7f", {Ch(8)}},
    {"bs_is_backspace", "\x08", {Ch(8)}},
    {"cr_is_enter", "\r", {Ch(13)}},
    {"lf_is_enter", "\n", {Ch(13)}},
    {"cr_lf_is_one_enter", "\r\n", {Ch(13)}},
    {"lf_cr_is_two", "\n\r", {Ch(13), Ch(13)}},
    {"two_crs", "\r\r", {Ch(13), Ch(13)}},
    {"ctrl_c_is_a_key", "\x03", {Ch(3)}},
    {"ctrl_z_is_a_key", "\x1a", {Ch(26)}},
    {"tab", "\t", {Ch(9)}},
    {"nul_means_nothing", std::string(1, '\0'), {}},
    {"lone_esc", "\x1b", {Ch(27)}},
    {"keypad_enter", E("OM"), {Ch(13)}},
    {"keypad_digit", E("Oq"), {Ch('1')}},
    // Several keys in one chunk.
    {"letters", "ab1", {Ch('a'), Ch('b'), Ch('1')}},
    {"mixed_chunk",
     E("[A") + "x" + E("[3~") + "\r" + E("OH"),
     {Ext(KeyUp), Ch('x'), Ext(KeyDel), Ch(13), Ext(KeyHome)}},
    // Esc and a printable character in one read: Alt and that key.
    {"alt_letter", "\x1bq", {Ext(16)}},
    {"alt_capital_letter",
     "\x1b"
     "F",
     {Ext(33)}},
    {"alt_digit",
     "\x1b"
     "1",
     {Ext(120)}},
    {"alt_zero_and_minus",
     "\x1b"
     "0"
     "\x1b-",
     {Ext(129), Ext(130)}},
    {"alt_shifted_symbol", "\x1b?", {Ext(53)}},
    {"alt_space", "\x1b ", {Ext(57)}},
    {"alt_then_letter",
     "\x1b"
     "fx",
     {Ext(33), Ch('x')}},
    {"two_escs", "\x1b\x1b", {Ch(27), Ch(27)}},
    {"esc_then_sequence", "\x1b\x1b[B", {Ch(27), Ext(KeyDown)}},
    // Unknown sequences are swallowed whole, never delivered as characters.
    {"unknown_csi_letter", E("[Z") + "a", {Ch('a')}},
    {"unknown_tilde", E("[99~") + "a", {Ch('a')}},
    {"keypad_five", E("[E"), {}},
    {"device_attributes_reply", E("[?64;1;4c") + "k", {Ch('k')}},
    {"intermediate_byte", E("[1 q") + "k", {Ch('k')}},
    {"unknown_ss3", E("OZ") + "k", {Ch('k')}},
    {"long_parameters", E("[" + std::string(100, '1') + "~") + "k", {Ch('k')}},
    {"cut_off_by_control", E("[1") + "\r", {Ch(13)}},
    {"unfinished_at_gap", E("[1;5"), {}},
    // Esc and "O" or "[" in one read, with nothing after: Alt and that key.
    {"alt_o_at_gap", E("O"), {Ext(24)}},
    {"alt_bracket_at_gap", E("["), {Ext(26)}},
    {"alt_o_then_enter", E("O") + "\r", {Ext(24), Ch(13)}},
    // UTF-8 typed characters become code page 437 where it has them.
    {"utf8_e_acute", "\xc3\xa9", {Ch(130)}},
    {"utf8_pound", "\xc2\xa3", {Ch(156)}},
    {"utf8_without_cp437",
     "\xe2\x82\xac"
     "a",
     {Ch('a')}},
    {"broken_utf8",
     "\xc3"
     "a",
     {Ch('a')}},
    {"stray_continuation",
     "\x80"
     "a",
     {Ch('a')}},
};

INSTANTIATE_TEST_SUITE_P(Encodings, KeyDecoderTable, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Names the tests after their cases; by default gtest would use the
                             // index, which shifts whenever a row is inserted.
                             return std::string(info.param.Name);
                         });

TEST(KeyDecoder, LoneEscWaitsForTheQuietGap) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    KeyDecoderFeed(decoder, "\x1b", keys);
    // Esc alone may be the start of a sequence still on its way, so nothing is delivered until the
    // gap shows that no more is coming.
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(KeyDecoderWaiting(decoder));
    KeyDecoderQuietGap(decoder, keys);
    EXPECT_EQ(keys, std::vector<std::string>{Ch(27)});
    EXPECT_FALSE(KeyDecoderWaiting(decoder));
}

// Esc typed and then a character in a read of its own: the two keys, none lost.
TEST(KeyDecoder, EscThenACharacterInAnotherReadIsTwoKeys) {
    // "O" and "[" are the hard ones, as both can open a sequence after Esc. The decoder must
    // remember that they came in a later read: in one read Esc "O" gives Ext(24), here it gives
    // Ch(27) and Ch('O').
    for (const char* second : {"q", "O", "[", "7"}) {
        KeyDecoder decoder;
        std::vector<std::string> keys;
        KeyDecoderFeed(decoder, "\x1b", keys);
        KeyDecoderFeed(decoder, second, keys);
        KeyDecoderQuietGap(decoder, keys);
        EXPECT_EQ(keys, (std::vector<std::string>{Ch(27), Ch(second[0])})) << second;
    }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsIsOneKey) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    KeyDecoderFeed(decoder, "\x1b", keys);
    KeyDecoderFeed(decoder, "[", keys);
    KeyDecoderFeed(decoder, "1;5", keys);
    // No gap has been reported between the reads, so the parts still belong together and not even
    // the Esc may come out early.
    EXPECT_TRUE(keys.empty());
    KeyDecoderFeed(decoder, "D", keys);
    // The final "D" completes Esc "[1;5D" at once, without waiting for a gap; the modifier 5 is
    // ignored.
    EXPECT_EQ(keys, std::vector<std::string>{Ext(KeyLeft)});
    EXPECT_FALSE(KeyDecoderWaiting(decoder));
}

TEST(KeyDecoder, UtfCharacterSplitAcrossReads) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    KeyDecoderFeed(decoder, "\xc3", keys);
    // 0xC3 announces a two-byte character, so it has to be held rather than dropped as broken
    // input.
    EXPECT_TRUE(keys.empty());
    // The lead byte contributes 0xC0 and this one 0x3C, together U+00FC, which is code 129 in code
    // page 437.
    KeyDecoderFeed(decoder, "\xbc", keys);  // u with diaeresis
    EXPECT_EQ(keys, std::vector<std::string>{Ch(129)});
}

TEST(KeyDecoder, LineFeedAfterAGapIsANewEnter) {
    KeyDecoder decoder;
    std::vector<std::string> keys;
    KeyDecoderFeed(decoder, "\r", keys);
    // The gap makes the decoder forget the return. Without it the line feed would be taken as the
    // second half of a return and line feed pair and the second Enter would be lost.
    KeyDecoderQuietGap(decoder, keys);
    KeyDecoderFeed(decoder, "\n", keys);
    EXPECT_EQ(keys, (std::vector<std::string>{Ch(13), Ch(13)}));
}

TEST(KeyDecoder, Cp437RoundTripsThroughUnicode) {
    // Covers the upper half only. The round trip also proves that no two of these codes share a
    // Unicode character, since one of the pair would then come back as the other.
    for (int code = 128; code < 256; ++code) {
        EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<unsigned char>(code))), code) << code;
    }
    // Code 0 is shown as a space, so it cannot be told from code 32 on the way back.
    EXPECT_EQ(Cp437ToUnicode(0), 0x20u);
    EXPECT_EQ(Cp437ToUnicode(201), 0x2554u);  // double top-left corner
    EXPECT_EQ(Cp437ToUnicode(196), 0x2500u);  // single horizontal line
    EXPECT_EQ(UnicodeToCp437(0x263A), -1);    // the glyphs of codes 1..31 are never typed
}

}  // namespace
