#!/usr/bin/python3
"""Prints the PE report of FILE as the tests expect it, with every value taken from
python3-pefile (an independent PE reader), so that the report builder is checked field by
field against it. Handles the well-formed files the tests feed it; malformed files are
checked by the tests themselves."""
import sys

import pefile

DASH = "-" * 89


def h(value, width):
    return "%0*X" % (width, value)


def h4(value):
    return h(value, 4)


def h8(value):
    return h(value, 8)


def text(raw):
    # Windows-1252; the five bytes it leaves unassigned stand for the C1 controls of their value.
    if raw is None:
        return ""
    return "".join(chr(b) if b in (0x81, 0x8D, 0x8F, 0x90, 0x9D) else bytes([b]).decode("cp1252")
                   for b in raw)


def main(path):
    pe = pefile.PE(path)
    fh, oh = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    out = ["PE FORMAT FILE INFOMATION OF " + path, DASH]

    out += [" ", "FileHeaderInfo", DASH,
            "Machine:             \t" + h4(fh.Machine),
            "NumberOfSections:    \t" + h4(fh.NumberOfSections),
            "TimeDateStamp:       \t" + h8(fh.TimeDateStamp),
            "PointerToSymbolTable:\t" + h8(fh.PointerToSymbolTable),
            "NumberOfSymbols:     \t" + h8(fh.NumberOfSymbols),
            "SizeOfOptionalHeader:\t" + h4(fh.SizeOfOptionalHeader),
            "Characteristics:     \t" + h4(fh.Characteristics)]

    out += ["  ", "OptionHeaderInfo", DASH,
            "AddressOfEntryPoint:\t" + h8(oh.AddressOfEntryPoint),
            "ImageBase:          \t" + h8(oh.ImageBase),
            "BaseOfCode:         \t" + h8(oh.BaseOfCode),
            "BaseOfData:         \t" + h8(getattr(oh, "BaseOfData", 0)),
            "SizeOfImage:        \t" + h8(oh.SizeOfImage),
            "SizeOfHeaders:      \t" + h8(oh.SizeOfHeaders),
            "SectionAlignment:   \t" + h8(oh.SectionAlignment),
            "FileAlignment:      \t" + h8(oh.FileAlignment),
            "Subsystem:          \t" + h8(oh.Subsystem),
            "CheckSum:           \t" + h4(oh.CheckSum),
            "DllCharacteristics: \t" + h4(oh.DllCharacteristics)]

    out += [" ", "Section Table", DASH, "Name    \tVAddress\tVSize   \tROffset \tRSize   \tFlags\t"]
    for s in pe.sections:
        out.append(text(s.Name.split(b"\0")[0]) + "\t\t" + "".join(
            h8(v) + "\t" for v in (s.VirtualAddress, s.Misc_VirtualSize, s.PointerToRawData,
                                    s.SizeOfRawData, s.Characteristics)))

    labels = ["ExpTable", "ImpTable", "Resource", "Exception", "Security", "Relotion", "Debug",
              "Copyright", "Globalptr", "TlsTable", "Loadconfig", "BoundImport", "IAT",
              "DelayImport", "COM", "NoUse"]
    out += [" ", "Data Directory", DASH,
            "Name\t" + "".join(l + ("\t\t" if l in ("Debug", "IAT", "COM") else "\t") for l in labels)]
    dirs = list(oh.DATA_DIRECTORY) + [None] * (16 - len(oh.DATA_DIRECTORY))
    out.append("RVA\t" + "".join(h8(d.VirtualAddress if d else 0) + "\t" for d in dirs))
    out.append("Size\t" + "".join(h8(d.Size if d else 0) + "\t" for d in dirs))

    exp = getattr(pe, "DIRECTORY_ENTRY_EXPORT", None)
    if exp is None:
        out += [" ", "Can't get Export Directory!", DASH]
    else:
        e = exp.struct
        out += [" ", "Export Dir Table", DASH,
                "Characteristics:      \t" + h8(e.Characteristics),
                "TimeDateStamp:        \t" + h8(e.TimeDateStamp),
                "Base:                 \t" + h8(e.Base),
                "Name:                 \t" + h8(e.Name),
                "NumberOfFunctions:    \t" + h8(e.NumberOfFunctions),
                "NumberOfNames:        \t" + h8(e.NumberOfNames),
                "AddressOfFunctions:   \t" + h8(e.AddressOfFunctions),
                "AddressOfNames:       \t" + h8(e.AddressOfNames),
                "AddressOfNameOrdinals:\t" + h8(e.AddressOfNameOrdinals),
                "DllName:              \t" + text(exp.name)]
        out += [" ", "Export Functions Table", DASH, "Ordinal \tRVA     \tFunctionName"]
        by_ordinal = {}
        for sym in exp.symbols:
            by_ordinal.setdefault(sym.ordinal, sym)
        for i in range(e.NumberOfFunctions):
            sym = by_ordinal.get(e.Base + i)
            if sym is None or not sym.address:
                out.append("")
            else:
                name = text(sym.name) if sym.name is not None else "-"
                out.append(h4(sym.ordinal) + "    \t" + h8(sym.address) + "\t" + name + "\t")

    imports = getattr(pe, "DIRECTORY_ENTRY_IMPORT", None)
    if imports is None and oh.DATA_DIRECTORY[1].VirtualAddress == 0:
        out += [" ", "Can't get ImportDesc!", DASH]
    else:
        out += [" ", "Import Table", DASH]
        for entry in imports or []:
            d = entry.struct
            out.append("DllName     \tFirstThunk\tTimeStamp\tForwardChin\tName    \tFirstThunk")
            out.append(text(entry.dll) + "\t" + "".join(
                h8(v) + "\t" for v in (d.OriginalFirstThunk, d.TimeDateStamp, d.ForwarderChain,
                                        d.Name, d.FirstThunk)))
            out.append(" ")
            out.append("\tThunkRVA\tThunkValue\tHint\tFunctionName\t")
            for imp in entry.imports:
                value = imp.struct_table.AddressOfData
                if imp.import_by_ordinal:
                    hint, function = "-", "Ord:" + h8(imp.ordinal)
                else:
                    hint, function = h4(imp.hint), text(imp.name)
                out.append("\t" + h8(imp.thunk_rva) + "\t" + h8(value) + "\t" + hint + "\t" +
                           function + "\t")
            out.append(" ")

    sys.stdout.buffer.write("".join(line + "\n" for line in out).encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv[1])
