#pragma once

/// The data of component event 14, which a level script sends to an object's listener components
/// with a name and arguments. Numbers arrive as int32, booleans as 0 or 1, strings as text.
struct SScriptEventData
{
    static constexpr int Id = 14;

    struct SArgument
    {
        /// The argument is a string: `text` holds it; else `number` holds it.
        bool isText = false;
        int number = 0;
        const char* text = nullptr;
    };

    const char* name = nullptr;
    int argumentCount = 0;
    /// `argumentCount` arguments in call order; not owned.
    const SArgument* arguments = nullptr;
};
