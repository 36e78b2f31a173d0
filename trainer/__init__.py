"""The trainer of zorv's evaluation network: data reading, the model, training, and the quantized net file."""
