#pragma once
// What the stand-in card library answers for a code; a test sets one per code.

enum Behaviour {
    Card = 0, // 24-bit, 71 x 96, a frame of the code's own colour on green
    Null,
    OneByOne,
    TwoByOne,
    NotBmp,
    Bits1,
    Bits8,
    Bits16,
    Bits24,
    Bits32,
    TwoByTwo,
};
