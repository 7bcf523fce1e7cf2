#!/usr/bin/python3
# Reads a SEG-Y file with segyio (Debian's python3-segyio), an independent reader, and prints
# what it found as JSON: the binary header fields, the text header decoded with the cp037
# codec, every trace header field the tests check and every sample.
#
#   segyio_dump.py FILE big|little
import json
import sys

import segyio

path, endian = sys.argv[1], sys.argv[2]
out = {}
with segyio.open(path, "r", ignore_geometry=True, endian=endian) as f:
    bin_ = f.bin
    out["traces"] = f.tracecount
    out["format"] = int(f.format)
    out["samples"] = len(f.samples)
    out["interval"] = bin_[segyio.BinField.Interval]
    out["binarySamples"] = bin_[segyio.BinField.Samples]
    out["tracesPerEnsemble"] = bin_[segyio.BinField.Traces]
    out["revision"] = bin_[segyio.BinField.SEGYRevision]
    # segyio takes the text header for EBCDIC and hands it out converted; the file's own
    # bytes are decoded here too.
    out["segyioText"] = bytes(f.text[0]).decode("ascii", errors="replace")
with open(path, "rb") as raw_file:
    raw = raw_file.read(3200)
    out["textAscii"] = raw.decode("ascii", errors="replace")
    out["textCp037"] = raw.decode("cp037")
with segyio.open(path, "r", ignore_geometry=True, endian=endian) as f:
    T = segyio.TraceField
    headers = []
    for h in f.header:
        headers.append({
            "sequenceLine": h[T.TRACE_SEQUENCE_LINE],
            "sequenceFile": h[T.TRACE_SEQUENCE_FILE],
            "ping": h[T.FieldRecord],
            "traceNumber": h[T.TraceNumber],
            "elevation": h[T.SourceSurfaceElevation],
            "sourceDepth": h[T.SourceDepth],
            "elevationScalar": h[T.ElevationScalar],
            "coordinateScalar": h[T.SourceGroupScalar],
            "sourceX": h[T.SourceX],
            "sourceY": h[T.SourceY],
            "groupX": h[T.GroupX],
            "groupY": h[T.GroupY],
            "units": h[T.CoordinateUnits],
            "delay": h[T.DelayRecordingTime],
            "samples": h[T.TRACE_SAMPLE_COUNT],
            "interval": h[T.TRACE_SAMPLE_INTERVAL],
            "year": h[T.YearDataRecorded],
            "day": h[T.DayOfYear],
            "hour": h[T.HourOfDay],
            "minute": h[T.MinuteOfHour],
            "second": h[T.SecondOfMinute],
            "timeBasis": h[T.TimeBaseCode],
        })
    out["headers"] = headers
    out["data"] = [[float(v) for v in t] for t in f.trace]
json.dump(out, sys.stdout)
