technique t { pass { VertexShader = compile vs_1_1 Missing(); } }
