/*
 * Resolves a general help request, clearing both outputs first so that a missing window or help
 * interface leaves defined values.
 */
#include "engine/drawing/BrelInterface.h"

namespace kel {

void QueryGeneHelp(IBrelInterface* intf, TDwaHelpGene request, int32_t& context, AnsiString& helpFile) {
    context = 0;
    helpFile = {};
    IBrelHelpContext* help = intf ? intf->GetHelpInterface() : nullptr;
    if (!help)
        return;
    context = help->GetGeneHelpContext(request);
    helpFile = help->GetGeneHelpFile();
}

} // namespace kel
