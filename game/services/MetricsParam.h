#pragma once
// One typed parameter for the first analytics service, its value carried as text.
// type: 0 text, 1 64-bit integer, 2 number (an int for one-parameter events).
// evenetName is set only while the parameter waits in the send queue.
#include <string>

struct MetricsParam {
    std::string evenetName;
    std::string paramName;
    std::string paramValue;
    int type = 0;

    MetricsParam() = default;
    MetricsParam(std::string paramName, std::string paramValue, int type)
        : paramName(std::move(paramName)), paramValue(std::move(paramValue)), type(type) {}
};
