// Node's own fetch cannot read a file path, so the benchmark hands its module the binary.
Module["wasmBinary"] = require("fs").readFileSync(require("path").join(__dirname, "zumbra-bench.wasm"));
