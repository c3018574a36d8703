/*
 * Scans decimal text into floats by hand and writes numbers back as engine strings through
 * snprintf. The scanner adds a fraction, scaled by a power-of-ten table, to the integer part,
 * applies the exponent and returns where it stopped, so a caller can read on from there. An
 * exponent counts only after a '.': "1e5" gives 1 and stops at the 'e'.
 */
#include "engine/io/fast_atof.h"

#include "engine/core/ProcessBuffer.h"
#include "engine/core/SScopedProcessArray.h"

#include <climits>
#include <cmath>
#include <cstdio>

namespace vitrel
{
namespace core
{

const float fast_atof_table[16] = {0.0f,  0.1f,  0.01f,  0.001f, 0.0001f, 0.00001f, 1e-6f,  1e-7f,
                                   1e-8f, 1e-9f, 1e-10f, 1e-11f, 1e-12f,  1e-13f,   1e-14f, 1e-15f};

namespace
{

// The scale table covers 15 fraction digits; beyond that, or once another digit could overflow the
// 32-bit accumulator, further digits are below float precision and are skipped.
constexpr int kMaxFractionDigits = 15;
// The largest accumulator that can still take any digit: 429496728 * 10 + 9 = 4294967289 fits in
// 32 bits.
constexpr unsigned int kMaxFractionBeforeDigit = (0xFFFFFFFFu - 9u) / 10u;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* readUnsigned(const char* text, unsigned int& out)
{
    unsigned int value = 0;
    while (isDigit(*text))
    {
        value = value * 10u + static_cast<unsigned int>(*text - '0');
        ++text;
    }
    out = value;
    return text;
}

} // namespace

const char* fast_atof_move(const char* text, float& out)
{
    bool negative = false;
    if (*text == '-')
    {
        negative = true;
        ++text;
    }

    unsigned int integerPart = 0;
    text = readUnsigned(text, integerPart);
    float value = static_cast<float>(integerPart);

    if (*text == '.')
    {
        ++text;
        unsigned int fraction = 0;
        int digits = 0;
        while (isDigit(*text))
        {
            // A skipped digit changes neither the accumulator nor the count, so the scale still
            // matches the digits kept.
            if (digits < kMaxFractionDigits && fraction <= kMaxFractionBeforeDigit)
            {
                fraction = fraction * 10u + static_cast<unsigned int>(*text - '0');
                ++digits;
            }
            ++text;
        }
        // "2.75" adds 75 * 0.01; with no digit after the '.', entry 0 makes the term 0.
        value += static_cast<float>(fraction) * fast_atof_table[digits];

        if (*text == 'e')
        {
            ++text;
            bool negativeExponent = false;
            if (*text == '-')
            {
                negativeExponent = true;
                ++text;
            }
            unsigned int exponentDigits = 0;
            text = readUnsigned(text, exponentDigits);
            float exponent = static_cast<float>(exponentDigits);
            if (negativeExponent)
                exponent = -exponent;
            value *= powf(10.0f, exponent);
        }
    }

    // The sign goes on last, so "-1.5e-2" is built as 1.5, then 0.015, then negated.
    out = negative ? -value : value;
    return text;
}

float fast_atof(const char* text)
{
    float value = 0.0f;
    fast_atof_move(text, value);
    return value;
}

stringc int2stringc(int value)
{
    // The longest result, "-2147483648", needs 12 bytes with its terminating zero.
    SScopedProcessArray<char> buffer(allocProcessBuffer(17));
    if (!buffer.get())
        return stringc();
    std::snprintf(buffer.get(), 17, "%d", value);
    return stringc(buffer.get());
}

stringc float2stringc(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%g", static_cast<double>(value));
    return stringc(buffer);
}

int truncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // The limits are tested before the cast because converting an out-of-range float is undefined.
    // The bound is 2^31, since INT_MAX has no exact float.
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace core
} // namespace vitrel
