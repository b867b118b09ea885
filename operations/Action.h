// The action chosen in the window: what a save writes.
#pragma once

enum class TFlagAction { faTextureFlags, faHiRes, faEffectFlags };
