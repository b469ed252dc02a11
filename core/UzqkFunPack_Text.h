#pragma once
// The helper pack's non-visual half: dates, ages, ID numbers, capital amounts, pinyin codes,
// search text, trace-code lists, compression, the shell and the calling notice. TzqkFunPack
// (UzqkFunPack.h) derives from it, so every helper is called as TzqkFunPack::Name.

class TzqkFunPack_Text {
public:
};
