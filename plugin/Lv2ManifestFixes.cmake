# Run after JUCE's helper has written the LV2 bundle's Turtle files:
#   cmake -DBUNDLE=<path to Velmora.lv2> -DURI=<plug-in URI> -P Lv2ManifestFixes.cmake
# Completes the description where the generated files fall short of the LV2
# schemas, so that validators and strict hosts accept the bundle.

file (READ "${BUNDLE}/dsp.ttl" dsp)

# A plug-in description is also a doap:Project; the doap properties the
# generator writes (maintainer, release) are only valid on one.
string (REGEX REPLACE "(\n<${URI}>\n(\tui:ui [^\n]*\n)?\ta lv2:[A-Za-z]*Plugin) ;" "\\1 , doap:Project ;" dsp "${dsp}")

# A maker's address is a mailto: IRI, not a name relative to the bundle.
string (REGEX REPLACE "foaf:mbox <([^:>]+@[^:>]+)>" "foaf:mbox <mailto:\\1>" dsp "${dsp}")

file (WRITE "${BUNDLE}/dsp.ttl" "${dsp}")

# The presets restore the program through a state property of the plug-in's
# own; every property a description uses must be declared, with a label.
file (READ "${BUNDLE}/manifest.ttl" manifest)
set (program_property "<${URI}:Program>")
string (FIND "${manifest}" "${program_property}\n\ta rdf:Property" declared)

if (declared EQUAL -1)
    string (APPEND manifest
        "\n@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n"
        "${program_property}\n"
        "\ta rdf:Property ;\n"
        "\trdfs:label \"Program\" ;\n"
        "\trdfs:range xsd:int .\n")
    file (WRITE "${BUNDLE}/manifest.ttl" "${manifest}")
endif()

# The window's description: "noUserResize" is a feature a UI may declare, not
# data it provides, and the options interface is data it provides, not a
# feature it asks of the host.
if (EXISTS "${BUNDLE}/ui.ttl")
    file (READ "${BUNDLE}/ui.ttl" ui)
    # The generator lists resizing as data or as a feature depending on whether the
    # window can be resized, so work on each block whatever its items.
    string (REGEX MATCH "\tlv2:extensionData\n[^;]*;" extension_data "${ui}")
    string (REPLACE "\t\tui:noUserResize ,\n" "" fixed_extension_data "${extension_data}")
    string (REPLACE "${extension_data}" "${fixed_extension_data}" ui "${ui}")
    string (REGEX MATCH "\tlv2:optionalFeature\n[^;]*;" optional_features "${ui}")
    string (REPLACE "\t\topts:interface ,\n" "" fixed_optional_features "${optional_features}")
    string (REPLACE "${optional_features}" "${fixed_optional_features}" ui "${ui}")
    file (WRITE "${BUNDLE}/ui.ttl" "${ui}")
endif()
