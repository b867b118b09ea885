/*
 * Puts a flag's batch-record number, a power of two, before its label.
 */
#include "marking/FlagCatalogue.h"

std::string FlagCaption(const TFlagEntry& flag) {
    return std::to_string(FlagNumber(flag)) + " " + std::string(flag.Label);
}
